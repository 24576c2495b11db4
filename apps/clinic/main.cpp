// The clinic edition's program: the host of apps/common with the clinic's own data folder and a desktop
// window, running the clinic start scene.
#include "apps/clinic/ClinicStart.h"
#include "apps/common/EditionMain.h"
#include "features/clinic/ViewStartH.h"

int main(int argc, char** argv) {
    vesko::EditionProgram program;
    program.name = "vesko-clinic";
    program.dataFolderName = "vesko-clinic";
    program.resourcesDir = VESKO_RESOURCES_DIR;
    program.installedResources = VESKO_INSTALLED_RESOURCES;
    program.window = {1280, 800, "Vesko Clinic"};
    program.start = vesko::StartClinicEdition;
    program.startProblem = vesko::ClinicStartSceneProblem;
    program.startScreenUp = [] { return vesko::ViewStartH::current() != nullptr; };
    return vesko::RunEdition(argc, argv, program);
}
