// The sharing SDK's enumerations: platforms, content kinds, the states of
// a response and the share menu's arrow directions.
#pragma once

namespace engine {

// Fixes the integer codes for platforms, content kinds, response states and menu arrows. The
// platform codes have gaps (29 and 31 to 33 are unused), so a loop over the range must not take
// every number for a platform.
enum ShareType {
  PlatTypeSinaWeibo = 1,
  PlatTypeTencentWeibo = 2,
  PlatTypeSohuWeibo = 3,
  PlatType163Weibo = 4,
  PlatTypeDouBan = 5,
  PlatTypeQZone = 6,
  PlatTypeRenren = 7,
  PlatTypeKaixin = 8,
  PlatTypePengyou = 9,
  PlatTypeFacebook = 10,
  PlatTypeTwitter = 11,
  PlatTypeEvernote = 12,
  PlatTypeFoursquare = 13,
  PlatTypeGooglePlus = 14,
  PlatTypeInstagram = 15,
  PlatTypeLinkedIn = 16,
  PlatTypeTumblr = 17,
  PlatTypeMail = 18,
  PlatTypeSMS = 19,
  PlatTypeAirPrint = 20,
  PlatTypeCopy = 21,
  PlatTypeWeixiSession = 22,
  PlatTypeWeixiTimeline = 23,
  PlatTypeQQ = 24,
  PlatTypeInstapaper = 25,
  PlatTypePocket = 26,
  PlatTypeYouDaoNote = 27,
  PlatTypeSohuKan = 28,
  PlatTypePinterest = 30,
  PlatTypeFlickr = 34,
  PlatTypeDropbox = 35,
  PlatTypeVKontakte = 36,
  PlatTypeWeixiFav = 37,
  PlatTypeYiXinSession = 38,
  PlatTypeYiXinTimeline = 39,
  PlatTypeYiXinFav = 40,
  PlatTypeAny = 99,
};

// Plain consecutive codes, not bits: combining Image and News with a bitwise or gives 3, which is
// Music.
enum ShareContentType {
  ContentTypeText = 0,
  ContentTypeImage = 1,
  ContentTypeNews = 2,
  ContentTypeMusic = 3,
  ContentTypeVideo = 4,
  ContentTypeApp = 5,
  ContentTypeNonGif = 6,
  ContentTypeGif = 7,
  ContentTypeFile = 8,
};

// Has the same numbers as ShareResponseState in ShareSDK.h, so a change to one must be made in
// both.
enum ShareResponseStateName {
  ResponseStateBegin = 0,
  ResponseStateSuccess = 1,
  ResponseStateFail = 2,
  ResponseStateCancel = 3,
};

// The four directions are single bits and Any is their sum, 1 + 2 + 4 + 8 = 15. Unknown has every
// bit set and so passes any bit test; compare for it first. It is also why the type is unsigned.
enum ShareMenuArrowDirection : unsigned int {
  MenuArrowDirectionUp = 1,
  MenuArrowDirectionDown = 2,
  MenuArrowDirectionLeft = 4,
  MenuArrowDirectionRight = 8,
  MenuArrowDirectionAny = 15,
  MenuArrowDirectionUnknown = 0xFFFFFFFFu,
};

}  // namespace engine
