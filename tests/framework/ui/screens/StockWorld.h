/*
 * Puts a navigation with one main screen on it and swaps the system opener for a shell script that
 * logs its argument, so that a test can read back what was opened. The script is installed before
 * the navigation is created, and the destructor sets the opener command to an empty string.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/framework/ui/screens/ViewScene.h"
#include "tests/support/TempDir.h"

namespace vesko::test::ui {

// The packaged navigation over a main screen, with an opener that writes each file it is given as a line
// of its own.
struct StockWorld : ScreenWorld {
    vesko::test::TempDir dir;
    std::filesystem::path opened = dir / "opened.txt";
    ViewScene main{false, "Main"};
    vesko::Navigation* nav = nullptr;

    StockWorld() {
        // The script appends, so several openings stay in the order they were made.
        const std::filesystem::path script =
            dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        // The file needs the execute permission to be run as a command.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        SetOpenerCommand(script.string());
        nav = vesko::InstantiateTemplate<vesko::Navigation>({"Navigation"}, nullptr);
        StepFrame();
        nav->PushView(main.view);
        Settle();
    }
    ~StockWorld() { SetOpenerCommand(""); }

    void Settle() { StepPasses(3); }
    std::string TopViewName() {
        vesko::HView* v = nav->GetCurView();
        return v ? v->object().name() : "none";
    }
    // Without the file nothing was opened, and the list is empty. Only text ended by a newline
    // counts as a line.
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(opened)) return lines;
        const std::string text = vesko::test::TempDir::Read(opened);
        for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }
};

inline std::shared_ptr<Texture2D> Picture() {
    std::shared_ptr<Texture2D> t = Texture2D::Create(64, 48, TextureFormat::RGB24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel(x, y, Color{1, 0, 0, 1});
    t->Apply();
    return t;
}

}  // namespace vesko::test::ui
