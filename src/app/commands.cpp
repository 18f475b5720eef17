#include "app/commands.hpp"

#include "app/app_context.hpp"
#include "app/mini_player.hpp"
#include "lookups/daily_ranking.hpp"
#include "lookups/song_cover.hpp"
#include "lookups/stream_metadata.hpp"

namespace ondalume {

CommandTable build_command_table() {
  return CommandTable({
      {"mini_player_action", CommandMode::Sync,
       [](AppContext& app, const Args& a) {
         auto action = a.string("action");
         return to_reply(mini_player_action(app, action, a.optional_number("value")));
       }},
      {"get_metadata", CommandMode::Async,
       [](AppContext&, const Args& a) { return to_reply(read_stream_metadata(a.string("streamUrl"))); }},
      {"get_top_songs", CommandMode::Async,
       [](AppContext& app, const Args&) { return to_reply(get_top_songs(app.endpoints)); }},
      {"find_song_cover", CommandMode::Async,
       [](AppContext& app, const Args& a) {
         auto artist = a.string("artist");
         auto title = a.string("title");
         auto cover = find_song_cover(artist, title, app.endpoints, app.assets);
         if (!cover) return Reply::failure(cover.error());
         return Reply::success(cover.value() ? nlohmann::json(*cover.value()) : nlohmann::json(nullptr));
       }},
  });
}

}  // namespace ondalume
