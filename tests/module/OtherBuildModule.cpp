// A back-end module as another build of the library would make it: its check
// differs from this build's in what ZEMTAR_MODULE_DIFFERS names (nothing, in
// the one that agrees), or, with ZEMTAR_MODULE_WITHOUT_CHECK, it holds none,
// as a module of a build from before the check. It never serves; its entry
// says that it was entered.
#include <string>

#include "vcl/module/BackendModule.h"

#if !defined(ZEMTAR_MODULE_WITHOUT_CHECK)
namespace {

vcl::TBackendModuleCheck OtherCheck()
{
    vcl::TBackendModuleCheck check;
    const std::string differs = ZEMTAR_MODULE_DIFFERS;
    if (differs == "version")
        check.Version += 1;
    else if (differs == "identity")
        check.Identity[0] = check.Identity[0] == '0' ? '1' : '0';
    else if (differs == "size")
        check.FormSize += sizeof(void*);
    return check;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vcl::TBackendModuleCheck zemtar_backend_module_check =
    OtherCheck();
#endif

extern "C" __attribute__((visibility("default"))) bool
zemtar_backend_module_open(const vcl::TBackendModuleCheck*, vcl::IBackendHost*, vcl::TBackend*, std::string* why)
{
    if (why)
        *why = "the module's entry was called";
    return false;
}
