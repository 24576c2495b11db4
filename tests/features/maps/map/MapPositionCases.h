#pragma once

#include <string>
#include <vector>

namespace vesko::test {

// Coordinate texts a facility or region row may carry, and whether they place the row: the cases the
// finders, the maps and the report's clinic choice all meet.
struct MapPositionCase {
    const char* lat;
    const char* lng;
    bool places;
};

inline const std::vector<MapPositionCase>& MapPositionCases() {
    static const std::vector<MapPositionCase> cases = {
        {"37.5665", "126.978", true},
        {"-33.8688", "151.2093", true},
        {"90", "180", true},
        {"-90", "-180", true},
        {"37.5null", "127null", true},  // "null" is taken out as elsewhere
                                        // in the row
        {"abc", "126.978", false},
        {"37.5665", "abc", false},
        {"", "126.978", false},
        {"null", "126.978", false},
        {"nan", "126.978", false},
        {"37.5665", "-nan", false},
        {"NaN", "NaN", false},
        {"inf", "126.978", false},
        {"37.5665", "-infinity", false},
        {"1e308", "126.978", false},
        {"37.5665", "1e308", false},
        {"1e309", "126.978", false},
        {"90.000001", "126.978", false},
        {"-91", "126.978", false},
        {"37.5665", "180.5", false},
        {"37.5665", "-181", false},
        {"37,5665", "126.978", false},  // no group separators
        {"37.5x", "126.978", false},
    };
    return cases;
}

}  // namespace vesko::test
