#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

class DBFever;

// What one refresh of the main screen's fever part reads of a child's diary, read together so that the
// reads can run off the main thread.
struct MainFeverRows {
    // The newest episode while it has no end, with the end it takes once no reading of the recent days
    // reaches the thresholds; none when it stays open or a query failed.
    HKeyValueDataNode::Ptr openEpisode;
    std::optional<std::string> episodeEnd;
    // The readings of the last 12 hours, newest first.
    HKeyValueData recent;
    // Today's fever-reducer doses; none when the query failed.
    std::optional<HKeyValueData> reducers;
    // The child's newest assessment (one row at most).
    HKeyValueData latestResult;
};

// The main screen's reading of the selected child's diary rows: temperatures in Celsius by their unit
// letter, the fever thresholds of the episode rule and today's fever-reducer doses.
class MainDiaryRead {
public:
    // The reading's value in Celsius: data_1 as typed, converted from Fahrenheit when data_2 is "F". None for
    // a data_1 that is not a number (logged once per record).
    static std::optional<float> CelsiusOf(const HKeyValueDataNode& a_row);
    // Whether the reading reaches the fever threshold of its position (0 ear 38.0, 1 armpit 37.3), at or
    // above it, or strictly above it.
    static bool IsFever(const HKeyValueDataNode& a_row, bool a_bStrictlyAbove);
    // The fever-reducer doses (medicine kind "0") of the child dated from the day's 00:00 up to and including
    // the next day's 00:00, newest first; also kept in the reducer cache under the day as "yyyyMMdd". None
    // when the query fails.
    static std::optional<HKeyValueData> TodaysReducers(int64_t a_nBabyID, const DateTime& a_now);
    // The same doses read from a_diary without the cache: blocking, any thread.
    static std::optional<HKeyValueData> ReadTodaysReducers(DBFever& a_diary, int64_t a_nBabyID,
                                                           const DateTime& a_now);
    // The reducer cache's name of a_now's day.
    static std::string ReducerCacheName(const DateTime& a_now);
    // Everything the fever refresh shows or writes: blocking, any thread (it touches no cache).
    static MainFeverRows ReadFever(DBFever& a_diary, int64_t a_nBabyID, const DateTime& a_now);
    static std::optional<DateTime> DateOf(const HKeyValueDataNode& a_row);
};

}  // namespace vesko
