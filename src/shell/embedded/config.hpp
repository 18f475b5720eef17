#pragma once
// Everything the application carries about itself, fixed when it is built: identity, the main
// window, the UI document's content security policy, the UI files, the permissions the windows
// have on the shell, the updater's settings and the addresses the UI talks to. Both shells
// (desktop and loopback web) build it once at start.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/endpoints.hpp"
#include "core/ordered_json.hpp"
#include "shell/embedded/assets.hpp"

namespace ondalume {

// Our own URL schemes: local files the backend granted, and the desktop shell's command bridge.
inline constexpr std::string_view kAssetScheme = "ondalume-asset";
inline constexpr std::string_view kIpcScheme = "ondalume-ipc";
inline constexpr std::string_view kIpcOrigin = "ondalume-ipc://localhost";

struct Identity {
  std::string name;
  std::string version;
  std::string identifier;
};

struct WindowSettings {
  std::string label;
  std::string document;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool centered = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, focused = true, decorated = true, in_taskbar = true, file_drop = true;
  bool fullscreen = false, maximized = false, transparent = false, always_on_top = false,
       always_on_bottom = false, all_workspaces = false, capture_protected = false;
};

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// The permission set of the windows. Window-changing operations are deliberately absent:
// every change of a window goes through a backend command.
struct Capability {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;
  bool local_documents_only = true;
  std::vector<std::string> permissions;
  std::vector<std::string> commands;

  bool grants(std::string_view permission) const;
  bool applies_to(std::string_view window_label) const;
};

struct UpdaterSettings {
  std::string endpoint;      // the manifest's address
  std::string public_key;    // Base64 of the publisher's minisign public-key file
  std::string install_mode;  // how a Windows installer runs
  std::string platform_key;  // this build's entry in the manifest's `platforms`
};

// What the UI receives from its shell as `config`.
struct ServiceConfig {
  std::string site;
  std::string api;
  std::string tiles;
  std::string support;
  std::string directory;            // empty: the open Radio Browser directory
  std::string radiobrowser;         // one Radio Browser server, used as it is
  std::string radiobrowserServers;  // Radio Browser's server list, when no server is set
  std::string chart;                // the public chart Top músicas reads when `api` is empty
};
void to_json(OrderedJson& out, const ServiceConfig& config);

struct AppConfig {
  Identity identity;
  WindowSettings main_window;
  std::vector<PolicyDirective> policy;
  Capability capability;
  UpdaterSettings updater;
  ServiceConfig services;
  std::span<const EmbeddedFile> ui_files;
  std::span<const unsigned char> window_icon;  // 32x32 RGBA
};

AppConfig build_app_config(const Endpoints& endpoints);

// The Content-Security-Policy header value. A shell that serves the document from an origin of
// its own (the loopback web shell) names it where the page loads files and reaches the bridge.
std::string policy_header(const std::vector<PolicyDirective>& policy,
                          std::string_view shell_origin = {});

}  // namespace ondalume
