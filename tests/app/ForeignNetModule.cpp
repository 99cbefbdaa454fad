// A library that looks like the program's network module from outside, to show what the program
// refuses: entry points of another build (KFM_FOREIGN_BUILD), or none at all.
#include <QtGlobal>

#ifdef KFM_FOREIGN_BUILD
extern "C" Q_DECL_EXPORT const char* kfm_net_module_version()
{
    return KFM_FOREIGN_BUILD;
}

extern "C" Q_DECL_EXPORT const void* kfm_net_services()
{
    return nullptr;
}
#else
extern "C" Q_DECL_EXPORT int kfm_something_else()
{
    return 1;
}
#endif
