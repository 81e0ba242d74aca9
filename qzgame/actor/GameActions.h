#pragma once
// The actions actors show and the animation commands behind them. Every
// actor shows what it is doing by an action number; player characters,
// queens and monsters turn it into an ActionCommand of their family's table
// (read once from the data table "actionconfig"), plants into one of two
// fixed commands. StandardActions gives the movie group of an action for
// actors whose packages are split per action. Main thread only.
#include <cstdint>

#include "qzcore/mdp/ActionCommand.h"

enum ActionType : int32_t {
  ACT_IDLE = 0,
  ACT_WALK = 1,
  ACT_RUN = 2,
  ACT_LEAP = 4,
  ACT_READY = 5,
  ACT_STRUCK = 6,
  ACT_ATTACK = 7,
  ACT_SKILL = 8,
  ACT_PREPARE = 9,
  ACT_HIT1 = 10,
  ACT_HIT2 = 11,
  ACT_HIT3 = 12,
  ACT_HIT4 = 13,
  ACT_HIT5 = 14,
  ACT_HIT6 = 15,
  ACT_HIT7 = 16,
  ACT_HIT8 = 17,
  ACT_COLLECT = 20,
  ACT_DIE = 21,
  ACT_DEAD = 22,
  ACT_READY2 = 24,
  ACT_FLY = 25,
  ACT_SPRINT = 26,
  ACT_SPRINT2 = 27,
  ACT_PREPARE_READY = 28,
  ACT_HORSE_IDLE = 29,
  ACT_HORSE_RUN = 30,
  ACT_HORSE_STAND_IDLE = 31,
  ACT_HORSE_STAND_RUN = 32,
  ACT_SWIM_IDLE = 33,
  ACT_SWIM_MOVE = 34,
  ACT_SWIMMING_KISS = 35,
  ACT_LAND_KISS = 36,
  ACT_CARRIER_IDLE = 37,
  ACT_CARRIER_MOVE = 38,
  ACT_DONG_FANG = 39,
  ACT_FALL = 40,
};

class GameActions {
 public:
  // Loads the three families once per run, whatever the outcome; every
  // lookup calls it first.
  static void initActionCommand();

  // The command of the action for a job (row job - 1; rows out of range
  // become row 0); null while the family is absent.
  static const ActionCommand* getHumanAction(int nAction, int nJob);
  // Rows out of range are logged and become row 0; null without rows.
  static const ActionCommand* getQueenAction(int nAction, int nRow);
  // Rows out of range become row 0; null without rows.
  static const ActionCommand* getMonsterAction(int nAction, int nRow);
  static const ActionCommand* getHorseAction(int nAction);

  // Row counts, -1 while a family is absent.
  static int getHumanCount();
  static int getQueenCount();
  static int getMonsterCount();
  // For tests: forgets the loaded families, so the next lookup loads again.
  static void resetForTest();

  static const ActionCommand HASwimmingRun;
  static const ActionCommand HASwimmingKiss;
  static const ActionCommand HACarrierIdle;
  static const ActionCommand HACarrierRun;
  static const ActionCommand SPAHorseStandIdle;
  static const ActionCommand SPAHorseStandRun;
  static const ActionCommand HAHorseIdle;
  static const ActionCommand HAHorseRun;
  static const ActionCommand HAHorseStandRun;
};

class StandardActions {
 public:
  // The movie group (0 to 15) of the action; `bSplit` picks the first of
  // the two groups where the action has two.
  static int getMDPMovieByAction(int nAction, bool bSplit);
  // 0 for ACT_HORSE_IDLE, 1 for ACT_HORSE_RUN, else the movie group.
  static int getWingMDPMovieByAction(int nAction, bool bSplit);
};

class EntityAction {
 public:
  static const ActionCommand PAIdle;
  static const ActionCommand PADie;
  // PADie for ACT_DIE and ACT_DEAD, PAIdle for any other action.
  static ActionCommand getPlantActionByType(int nAction);
};
