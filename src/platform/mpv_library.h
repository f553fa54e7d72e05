#pragma once

#include <QString>

#include <mpv/client.h>

namespace quorlin {

// libmpv's functions, looked up when the first mpv instance is made instead of when the program
// starts: the player brings some two hundred libraries with it, and loading them before the
// window costs every start about a tenth of a second.
struct MpvLibrary
{
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminate_destroy;
    decltype(&mpv_set_option_string) set_option_string;
    decltype(&mpv_error_string) error_string;
    decltype(&mpv_free) free;
    decltype(&mpv_free_node_contents) free_node_contents;
    decltype(&mpv_command) command;
    decltype(&mpv_command_async) command_async;
    decltype(&mpv_command_node) command_node;
    decltype(&mpv_set_property_string) set_property_string;
    decltype(&mpv_get_property_string) get_property_string;
    decltype(&mpv_get_property) get_property;
    decltype(&mpv_observe_property) observe_property;
    decltype(&mpv_request_log_messages) request_log_messages;
    decltype(&mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&mpv_wait_event) wait_event;
};

// Loads libmpv on the first call; null, with `error` saying why, when it cannot be loaded.
const MpvLibrary* loadMpvLibrary(QString* error = nullptr);

// The library behind an mpv instance that exists, and so has been loaded.
const MpvLibrary& mpvLibrary();

} // namespace quorlin
