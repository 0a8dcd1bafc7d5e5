#pragma once
// Medians and the results table every benchmark prints: one line per figure with its floor
// (measured in the same run), their ratio and the goal. When KESTREL_BENCH_MARKDOWN names a
// file, the same lines are appended to it as Markdown table rows, for the README.
#include <functional>
#include <string>
#include <vector>

namespace kestrel::bench {

// The least number of measured runs: KESTREL_BENCH_RUNS when set (at least 5), else 7.
int runCount();
// Calls measure(run) for run = 0, 1, ... at least runCount() times, and for short figures
// more often, until the runs took minTotalMs together (at most maxRuns): on a shared machine
// one slow run in seven moves a millisecond median a lot. Returns the number of runs.
int repeat(const std::function<void(int run)>& measure, double minTotalMs = 2000,
           int maxRuns = 101);
double median(std::vector<double> values);
// The table sizes to measure: KESTREL_BENCH_ROWS ("100,10000") when set, else the defaults.
// Shorter runs while working on one size; scripts/bench measures the defaults.
std::vector<int> rowCounts(const std::vector<int>& defaults);

struct ResultRow {
    std::string benchmark; // e.g. "list fill, 10,000 rows"
    std::string figure;    // median of the program's figure, with its unit
    std::string floor;     // median of the floor, with its unit
    std::string ratio;     // e.g. "1.43x" or "+0.21 ms"
    std::string goal;      // e.g. "<= 2x"
    bool met = false;
    int runs = 0; // measured runs behind the medians
};

// "12.34 ms", "56.7 MiB".
std::string milliseconds(double ms);
std::string mebibytes(double kib);
std::string times(double ratio);
// "<= 1.5x": the goal of a ratio.
std::string goalText(double ratio);

// Prints the header once, then the row; appends the Markdown row when asked for.
void printRow(const ResultRow& row);
// The first line of a benchmark's output: what it measures.
void printTitle(const std::string& title);

} // namespace kestrel::bench
