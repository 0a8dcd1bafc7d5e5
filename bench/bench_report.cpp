/*
 * Reads benchmark settings from environment variables, repeats a measurement, takes medians and
 * prints fixed-width result rows to stdout. It can also append the same rows to a Markdown file.
 * printTitle prints its header with the same format string that printRow uses, so the columns line
 * up. Each row is flushed as soon as it is printed, so results show while later table sizes are
 * still running.
 */
#include "bench_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kestrel::bench {

namespace {
const char* const kRowFormat = "%-30s %14s %14s %10s %16s  %-4s %5s\n";
} // namespace

int runCount() {
    const char* text = std::getenv("KESTREL_BENCH_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 7;
    // Counts below 5 are raised to 5, including the 0 that atoi gives for non-numeric text. For
    // example, "3" gives 5, and an unset variable gives 7.
    return std::max(runs, 5);
}

std::vector<int> rowCounts(const std::vector<int>& defaults) {
    const char* text = std::getenv("KESTREL_BENCH_ROWS");
    if (text == nullptr || *text == '\0')
        return defaults;
    std::vector<int> rows;
    for (const char* at = text; *at != '\0';) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at)
            break;
        if (value > 0)
            rows.push_back(static_cast<int>(value));
        // Negative or zero values are skipped. An unparsable piece ends the list, so "-5,20" gives
        // {20} and "100,,x" gives {100}.
        at = *end == ',' ? end + 1 : end;
    }
    return rows.empty() ? defaults : rows;
}

int repeat(const std::function<void(int)>& measure, double minTotalMs, int maxRuns) {
    const auto start = std::chrono::steady_clock::now();
    const auto spent = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    int run = 0;
    // The loop always makes at least runCount() runs, even if that exceeds maxRuns. For example,
    // with 100 ms runs and the defaults, it stops after 20 runs, at 2000 ms.
    while (run < runCount() || (spent() < minTotalMs && run < maxRuns))
        measure(run++);
    return run;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // With an even count, the result is the mean of the two middle values: {1,2,3,4} gives 2.5.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

std::string milliseconds(double ms) {
    char text[32];
    // Values under 10 ms get three decimals, and larger ones get one.
    std::snprintf(text, sizeof text, ms < 10.0 ? "%.3f ms" : "%.1f ms", ms);
    return text;
}

std::string mebibytes(double kib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", kib / 1024.0);
    return text;
}

std::string times(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

std::string goalText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "<= %gx", ratio);
    return text;
}

void printTitle(const std::string& title) {
    std::printf("\n%s\n(medians; the floor is measured in the same run, alternating with the "
                "figure)\n",
                title.c_str());
    std::printf(kRowFormat, "benchmark", "figure", "floor", "ratio", "goal", "met?", "runs");
    std::fflush(stdout);
}

void printRow(const ResultRow& row) {
    std::printf(kRowFormat, row.benchmark.c_str(), row.figure.c_str(), row.floor.c_str(),
                row.ratio.c_str(), row.goal.c_str(), row.met ? "yes" : "NO",
                std::to_string(row.runs).c_str());
    std::fflush(stdout);
    if (const char* file = std::getenv("KESTREL_BENCH_MARKDOWN"); file != nullptr && *file) {
        std::ofstream out(file, std::ios::app);
        out << "| " << row.benchmark << " | " << row.figure << " | " << row.floor << " | "
            << row.ratio << " | " << row.goal << " | " << (row.met ? "yes" : "no") << " | "
            << row.runs << " |\n";
    }
}

} // namespace kestrel::bench
