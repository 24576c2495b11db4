#pragma once

#include <string>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The server's app values (AppData::AppValue): the members of the launch reply's "AppValues" element as text
// leaves, plus typed copies of the versions and of three timings. A missing value reads as ""; the reader
// decides what that means. Main thread only.
class AppValue : public HKeyValueData {
public:
    std::string AppLatestVer;
    std::string ForceUpdateVer;
    float BannerTimer = 10;    // seconds between banner rotations
    float SyncMinutes = 1;     // minimum minutes between sync steps
    float NewBadgeHours = 48;  // how long a notice or article counts as new

    // Replaces the values by those of the first "AppValues" element of a launch reply. A text without one
    // empties them and the version texts and keeps the timings; an element that is not well-formed XML
    // keeps everything as it was (logged).
    void FromDataString(const std::string& a_strData);

    // The running version: "APP_VER_IOS" of the configuration on iOS builds, "APP_VER" otherwise.
    static std::string AppCurVer();
    // A newer version than the running one is published.
    bool IsNewVerAvailable() const;
    // The running version is below the forced minimum.
    bool NeedForceUpdate() const;

    // The sign of a - b for two versions of exactly three dot-separated parts (a part that is no whole number
    // reads as 0); 0 as well when either text does not have three parts, which callers read as "not newer".
    static int CompareVersions(const std::string& a_strA, const std::string& a_strB);

private:
    // Whether the version tests apply at all: a server text and a build that is not the desktop build.
    static bool VersionTestApplies(const std::string& a_strServerVer);
    // The member read as a float when it is greater than 0, else the current value.
    float MemberFloat(const char* a_szKey, float a_fCurrent) const;
};

}  // namespace vesko
