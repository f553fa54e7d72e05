/*
 * Opens libmpv at run time and fills a table with the addresses of its functions, so that the
 * program does not link to it. The first request does the loading and later ones share the result,
 * whether it worked or not. One accessor reports a failure to its caller, for use before an
 * instance is made; the other ends the program, for use afterwards.
 */
#include "mpv_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace quorlin {
namespace {

// The library whose client interface the program was built against.
const QByteArray kLibraryName = "libmpv.so." + QByteArray::number(MPV_CLIENT_API_VERSION >> 16);

// An empty error means every pointer is set. With an error the table must not be used: some
// pointers may be null or lead into a closed library.
struct Loaded
{
    MpvLibrary library{};
    QString error;
};

template <typename Function>
bool lookUp(void* handle, const char* name, Function& function, QString& error)
{
    // The field's own type, deduced as Function, gives the cast its signature, so a name must be
    // paired with the field of the same function.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) {
        error = QStringLiteral("%1 has no %2").arg(QString::fromLatin1(kLibraryName),
                                                    QString::fromLatin1(name));
    }
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // libmpv's symbols from serving other libraries.
    void* handle = dlopen(kLibraryName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QStringLiteral("cannot load %1 (package libmpv2): %2")
                           .arg(QString::fromLatin1(kLibraryName), QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    MpvLibrary& l = loaded.library;
    QString& e = loaded.error;
    // Stops at the first missing function, so the error names that one.
    const bool ok = lookUp(handle, "mpv_create", l.create, e) &&
                    lookUp(handle, "mpv_initialize", l.initialize, e) &&
                    lookUp(handle, "mpv_terminate_destroy", l.terminate_destroy, e) &&
                    lookUp(handle, "mpv_set_option_string", l.set_option_string, e) &&
                    lookUp(handle, "mpv_error_string", l.error_string, e) &&
                    lookUp(handle, "mpv_free", l.free, e) &&
                    lookUp(handle, "mpv_free_node_contents", l.free_node_contents, e) &&
                    lookUp(handle, "mpv_command", l.command, e) &&
                    lookUp(handle, "mpv_command_async", l.command_async, e) &&
                    lookUp(handle, "mpv_command_node", l.command_node, e) &&
                    lookUp(handle, "mpv_set_property_string", l.set_property_string, e) &&
                    lookUp(handle, "mpv_get_property_string", l.get_property_string, e) &&
                    lookUp(handle, "mpv_get_property", l.get_property, e) &&
                    lookUp(handle, "mpv_observe_property", l.observe_property, e) &&
                    lookUp(handle, "mpv_request_log_messages", l.request_log_messages, e) &&
                    lookUp(handle, "mpv_set_wakeup_callback", l.set_wakeup_callback, e) &&
                    lookUp(handle, "mpv_wait_event", l.wait_event, e);
    if (!ok) {
        dlclose(handle);
    }
    // Otherwise never closed: mpv's threads run inside it until the program ends.
    return loaded;
}

} // namespace

const MpvLibrary* loadMpvLibrary(QString* error)
{
    // Runs once, even with several threads calling. A failure is kept as well, so a libmpv
    // installed later is found only after a restart.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        if (error) {
            *error = loaded.error;
        }
        return nullptr;
    }
    return &loaded.library;
}

const MpvLibrary& mpvLibrary()
{
    const MpvLibrary* library = loadMpvLibrary();
    if (!library) {
        std::abort(); // only asked for where an instance exists
    }
    return *library;
}

} // namespace quorlin
