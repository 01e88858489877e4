#include "FuzzLibrary.h"

#include <filesystem>

#include "FuzzRun.h"
#include "dialog/NumberEditor.h"
#include "frame/FrameParams.h"
#include "platform/HelpEngine.h"
#include "support/LoadedLibrary.h"
#include "vcl/Forms.h"
#include "vcl/headless/HeadlessBackend.h"

namespace fuzz {

const std::string& UseLibraryDirectory(const char* target)
{
    const std::string& directory = RunDirectory(target);
    vcl::Application().SetExeName(directory + "/" + zemtar_test::kLibraryName);
    return directory;
}

void ResetLibraryState(const std::string& directory)
{
    FrameParams = TFrameParams{};
    NumberEditor = TNumberEditor{};
    platform::ClearHelpRequests();
    vcl::Application().ShownMessages.clear();
    vcl::headless::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory + "/ZEMTAR.INI", ignored);
}

} // namespace fuzz
