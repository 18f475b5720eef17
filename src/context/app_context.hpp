#pragma once
// What the bridge hands to command bodies besides their JSON arguments: the services the
// shell provides (events, endpoints) and the backend's shared state.
#include "bridge/events.hpp"
#include "core/asset_scope.hpp"
#include "core/endpoints.hpp"
#include "recording/ffmpeg_locator.hpp"
#include "recording/recorder.hpp"
#include "recording/recording_folders.hpp"
#include "recording/recording_markers.hpp"

namespace ondalume {

class WindowHost;  // context/window_host.hpp

struct AppContext {
  AppContext();  // ties the recorder's end of a recording to on_recording_finished
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  Endpoints endpoints = default_endpoints();
  EventRoute events;  // a shell's session attaches its sink (context/session.hpp)
  AssetScope assets;  // local files the page may load
  // Before the recorder, which may still finish a recording (and its markers) as it goes.
  RecordingMarkers song_markers;
  RecorderState recorder;
  RecordingFolders recording_folders;  // where pages may delete and cut recordings
  FfmpegPlaces ffmpeg_places = default_ffmpeg_places();
  WindowHost* windows = nullptr;  // null where the shell has no windows (web, command line)
};

}  // namespace ondalume
