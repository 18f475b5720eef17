#include "app/commands.hpp"

#include "context/app_context.hpp"
#include "context/mini_player.hpp"
#include "core/utf8_path.hpp"
#include "lookups/daily_ranking.hpp"
#include "lookups/playlist.hpp"
#include "lookups/song_cover.hpp"
#include "lookups/stream_metadata.hpp"
#include "recording/recorder.hpp"
#include "recording/recording_markers.hpp"
#include "recording/recordings_library.hpp"
#include "recording/trimmer.hpp"

namespace ondalume {

CommandTable build_command_table() {
  using enum ArgType;
  return CommandTable({
      {"start_recording",
       CommandMode::Serial,
       {required("radioName", Text), required("streamUrl", Text), required("outputDir", Text)},
       [](AppContext& app, const Args& a) {
         auto radio_name = a.string("radioName");
         // A playlist address records the stream it names: FFmpeg reads neither a .pls nor
         // an M3U that lists streams.
         auto stream_url = resolve_stream(a.string("streamUrl"));
         if (!stream_url) return Reply::failure(stream_url.error());
         auto output_dir = a.string("outputDir");
         auto started = start_recording(app.recorder, radio_name, stream_url.value(), output_dir,
                                        app.ffmpeg_places);
         if (started) app.recording_folders.remember(path_from_utf8(started.value()).parent_path());
         if (started) app.song_markers.begin(started.value(), stream_url.value());
         return to_reply(std::move(started));
       }},
      {"get_recording",
       CommandMode::Serial,
       {},
       [](AppContext& app, const Args&) {
         auto running = current_recording(app.recorder);
         return Reply::success(running ? OrderedJson(*running) : OrderedJson(nullptr));
       }},
      {"stop_recording",
       CommandMode::Serial,
       {},
       [](AppContext& app, const Args&) {
         auto stopped = stop_recording(app.recorder);
         if (!stopped) return Reply::failure(stopped.error());
         // null when nothing was recording; else the file and whether any audio reached it
         return Reply::success(stopped.value() ? OrderedJson(*stopped.value()) : nullptr);
       }},
      {"list_recordings",
       CommandMode::Serial,
       {required("outputDir", Text)},
       [](AppContext& app, const Args& a) {
         return to_reply(list_recordings(a.string("outputDir"), app.assets, app.recording_folders));
       }},
      {"delete_recording",
       CommandMode::Serial,
       {required("inputPath", Text)},
       [](AppContext& app, const Args& a) {
         auto input_path = a.string("inputPath");
         if (auto known = app.recording_folders.admit(input_path); !known) return to_reply(known);
         return to_reply(delete_recording(input_path));
       }},
      {"open_recordings_folder",
       CommandMode::Serial,
       {required("outputDir", Text)},
       [](AppContext&, const Args& a) {
         return to_reply(open_recordings_folder(a.string("outputDir")));
       }},
      {"trim_recording",
       CommandMode::Serial,
       {required("inputPath", Text), required("startSeconds", Number),
        required("endSeconds", Number), optional("songTitle", Text)},
       [](AppContext& app, const Args& a) {
         auto input_path = a.string("inputPath");
         auto start_seconds = a.number("startSeconds");
         auto end_seconds = a.number("endSeconds");
         auto song_title = a.optional_string("songTitle");
         if (auto known = app.recording_folders.admit(input_path); !known) return to_reply(known);
         return to_reply(trim_recording(input_path, start_seconds, end_seconds, app.ffmpeg_places,
                                        song_title.value_or("")));
       }},
      {"get_recording_markers",
       CommandMode::Async,
       {required("inputPath", Text)},
       [](AppContext& app, const Args& a) {
         auto input_path = a.string("inputPath");
         if (auto known = app.recording_folders.admit(input_path); !known) return to_reply(known);
         return to_reply(read_recording_markers(input_path));
       }},
      {"mini_player_action",
       CommandMode::Sync,
       {required("action", Text), optional("value", Number)},
       [](AppContext& app, const Args& a) {
         auto action = a.string("action");
         return to_reply(mini_player_action(app, action, a.optional_number("value")));
       }},
      {"get_metadata",
       CommandMode::Async,
       {required("streamUrl", Text)},
       [](AppContext&, const Args& a) {
         return to_reply(read_stream_metadata(a.string("streamUrl")));
       }},
      {"resolve_stream",
       CommandMode::Async,
       {required("streamUrl", Text)},
       [](AppContext&, const Args& a) {
         auto stream_url = resolve_stream(a.string("streamUrl"));
         if (!stream_url) return Reply::failure(stream_url.error());
         return Reply::success({{"streamUrl", stream_url.value()}});
       }},
      {"get_top_songs",
       CommandMode::Async,
       {},
       [](AppContext& app, const Args&) { return to_reply(get_top_songs(app.endpoints)); }},
      {"find_song_cover",
       CommandMode::Async,
       {required("artist", Text), required("title", Text)},
       [](AppContext& app, const Args& a) {
         auto artist = a.string("artist");
         auto title = a.string("title");
         auto cover = find_song_cover(artist, title, app.endpoints, app.assets);
         if (!cover) return Reply::failure(cover.error());
         return Reply::success(cover.value() ? OrderedJson(*cover.value()) : OrderedJson(nullptr));
       }},
  });
}

}  // namespace ondalume
