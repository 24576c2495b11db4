#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

namespace vesko {

// Writes a whole file safely: a_write fills a new temporary file in the target's folder, which is then
// renamed over the target. When a_write answers false or any step fails, the temporary file is removed and
// the target keeps what it held before (or stays absent). The temporary file is synced before the rename
// and the folder after it, so a power cut leaves the old file or the new one. False at once for a target
// without a file name. Any thread; two writers of one target leave one whole file.
bool ReplaceFile(const std::filesystem::path& a_target, const std::function<bool(std::FILE*)>& a_write);

}  // namespace vesko
