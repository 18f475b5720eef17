#include "shell/embedded/config.hpp"

#include <algorithm>

#include "core/build_settings.hpp"

namespace ondalume {

namespace {

std::string scheme_source(std::string_view scheme) {
  return std::string(scheme) + ":";
}

std::vector<PolicyDirective> content_security_policy() {
  const std::string asset = scheme_source(kAssetScheme);
  const std::string ipc = scheme_source(kIpcScheme);
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", asset, "data:", "blob:", "https:", "http:"}},
      {"media-src", {"'self'", asset, "blob:", "https:", "http:"}},
      {"connect-src", {ipc, std::string(kIpcOrigin), "https:", "http:"}},
      {"font-src", {"'self'", "data:"}},
  };
}

// Where a shell's own origin serves granted files and the bridge.
bool names_shell_origin(const std::string& directive) {
  return directive == "img-src" || directive == "media-src" || directive == "connect-src";
}

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.document = "index.html";
  window.title = build_settings::kProductName;
  window.width = 1280;
  window.height = 800;
  window.min_width = 960;
  window.min_height = 680;
  return window;
}

Capability capability() {
  return Capability{
      .identifier = "ondalume",
      .description = "Player e gravador de radios online do Ondalume",
      .windows = {"main", "mini"},
      .local_documents_only = true,
      .permissions = {"app:default",     "event:default",
                      "event:listen",    "event:unlisten",
                      "event:emit",      "event:emit-to",
                      "image:default",   "menu:default",
                      "path:default",    "resources:default",
                      "tray:default",    "webview:default",
                      "window:default",  "dialog:open",
                      "process:exit",    "process:restart",
                      "updater:check",   "updater:download",
                      "updater:install", "updater:download-and-install"},
      .commands = {"get_metadata", "get_top_songs", "find_song_cover", "start_recording",
                   "stop_recording", "list_recordings", "delete_recording",
                   "open_recordings_folder", "trim_recording", "mini_player_action",
                   "resolve_stream", "get_recording", "get_recording_markers"},
  };
}

}  // namespace

bool Capability::grants(std::string_view permission) const {
  return std::find(permissions.begin(), permissions.end(), permission) != permissions.end() ||
         std::find(commands.begin(), commands.end(), permission) != commands.end();
}

bool Capability::applies_to(std::string_view window_label) const {
  return std::find(windows.begin(), windows.end(), window_label) != windows.end();
}

void to_json(OrderedJson& out, const ServiceConfig& config) {
  out = {{"site", config.site},
         {"api", config.api},
         {"tiles", config.tiles},
         {"support", config.support},
         {"directory", config.directory},
         {"radiobrowser", config.radiobrowser},
         {"radiobrowserServers", config.radiobrowserServers},
         {"chart", config.chart}};
}

AppConfig build_app_config(const Endpoints& endpoints) {
  return AppConfig{
      .identity = {build_settings::kProductName, build_settings::kVersion,
                   build_settings::kIdentifier},
      .main_window = main_window(),
      .policy = content_security_policy(),
      .capability = capability(),
      .updater = {.endpoint = endpoints.update,
                  .public_key = build_settings::kUpdaterPublicKey,
                  .install_mode = "passive",
                  .platform_key = "linux-x86_64"},
      .services = {endpoints.site, endpoints.api, endpoints.tiles, build_settings::kSupportEmail,
                   endpoints.directory, endpoints.radiobrowser,
                   build_settings::kRadioBrowserServers, endpoints.chart},
      .ui_files = embedded_ui_files(),
      .window_icon = embedded_window_icon(),
  };
}

std::string policy_header(const std::vector<PolicyDirective>& policy,
                          std::string_view shell_origin) {
  std::string header;
  for (const auto& directive : policy) {
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const auto& source : directive.sources) header += " " + source;
    if (!shell_origin.empty() && names_shell_origin(directive.name))
      header += " " + std::string(shell_origin);
  }
  return header;
}

}  // namespace ondalume
