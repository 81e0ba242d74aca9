// A console reporter that keeps one figure of each benchmark (by its run
// name, sizes included): the median's when run with repetitions, else the
// one run's. Programs that print ratios of ours to a reference after the
// runs derive from it and read the figures in Finalize.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QZMedianReporter : public benchmark::ConsoleReporter {
 public:
  // The figure of a run; runs whose figure is not above 0 are left out.
  using Figure = std::function<double(const Run&)>;

  explicit QZMedianReporter(Figure figure, OutputOptions options = OO_Defaults)
      : ConsoleReporter(options), m_figure(std::move(figure)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      bool median = false;
      if (!givesFigure(r, &median)) continue;
      const double value = m_figure(r);
      if (value <= 0) continue;
      const std::string name = r.run_name.str();
      if (median || m_medians.count(name) == 0) m_figures[name] = value;
      if (median) m_medians.insert(name);
    }
  }

  // The kept figure of the benchmark, 0 when it has none.
  double figure(const std::string& name) const {
    const auto it = m_figures.find(name);
    return it == m_figures.end() ? 0 : it->second;
  }
  bool fromMedian(const std::string& name) const { return m_medians.count(name) != 0; }

 protected:
  // Whether the run gives its benchmark's figure: the median of its
  // repetitions (*pMedian), or a run of its own; not a failed run or
  // another aggregate. A median replaces the one run's figure.
  static bool givesFigure(const Run& r, bool* pMedian) {
    if (r.error_occurred) return false;
    *pMedian = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
    return r.run_type == Run::RT_Iteration || *pMedian;
  }

 private:
  Figure m_figure;
  std::map<std::string, double> m_figures;
  std::set<std::string> m_medians;
};
