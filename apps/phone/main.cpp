// The phone edition's program: the host of apps/common with the phone's data folder, its window and the
// phone's own options (the launch intent's extras, the host location, NFC message files).
#include "apps/common/EditionMain.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewStart.h"
#include "platform/phone/location/LocationService.h"
#include "platform/phone/native/NativeSide.h"
#include "platform/phone/nfc/NfcReader.h"

int main(int argc, char** argv) {
    vesko::EditionProgram program;
    program.name = "vesko";
    program.dataFolderName = "vesko";
    program.resourcesDir = VESKO_RESOURCES_DIR;
    program.installedResources = VESKO_INSTALLED_RESOURCES;
    program.beforeStart = [](vesko::engine::Engine& a_engine, const vesko::engine::HostOptions& a_options) {
        vesko::phone::LaunchIntent::SetIntExtras(a_options.intentExtras);
        vesko::phone::LocationService::Of(a_engine).UseHostLocation(a_options.location);
        for (const auto& file : a_options.nfcMessages)
            vesko::phone::NfcReader::Of(a_engine).AddMessageFile(file);
    };
    program.start = vesko::StartPhoneEdition;
    program.startProblem = vesko::StartSceneProblem;
    program.startScreenUp = [] { return vesko::ViewStart::current() != nullptr; };
    return vesko::RunEdition(argc, argv, program);
}
