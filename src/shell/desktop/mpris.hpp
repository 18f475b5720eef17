#pragma once
// The desktop's media controls: the player on the session bus as an MPRIS 2 media player
// (org.mpris.MediaPlayer2.ondalume at /org/mpris/MediaPlayer2), so media keys, the desktop's
// media panel and playerctl see and drive it. The main page's state arrives as it goes to the
// mini window ("mini-player-state"); controls go back the way the mini player's do.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ordered_json.hpp"

namespace ondalume::desktop {

inline constexpr const char* kMprisBusName = "org.mpris.MediaPlayer2.ondalume";
inline constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
// The main page's state, sent to the mini window and read here on its way.
inline constexpr const char* kMainStateEvent = "mini-player-state";
inline constexpr const char* kMprisQuitRefused =
    "Existe uma gravacao em andamento. Pare a gravacao antes de sair.";

// What the controls show, read leniently from the main page's state message.
struct MediaState {
  std::string station;  // empty when there is no current station
  std::string logo;
  std::string artist;  // the song on air, when known
  std::string title;
  std::string playback = "stopped";  // "playing", "paused" or "stopped"
  double volume = 0.72;
};

MediaState media_state_from(const OrderedJson& payload);

struct MprisHandlers {
  std::function<void()> raise;
  std::function<bool()> quit;  // false when refused (a recording runs)
  // A control for the main page's player, as the mini player sends them: "toggle", "stop",
  // "next", "previous", "volume" (with a value).
  std::function<void(const std::string& action, std::optional<double> value)> control;
};

class Mpris {
 public:
  // `desktop_entry`: the installed .desktop file's name without ".desktop".
  static std::unique_ptr<Mpris> create(GDBusConnection* bus, std::string desktop_entry,
                                       MprisHandlers handlers);
  ~Mpris();
  Mpris(const Mpris&) = delete;
  Mpris& operator=(const Mpris&) = delete;

  // Takes the page's latest state and tells the bus what changed.
  void update(const MediaState& state);

 private:
  Mpris() = default;
  static void on_method(GDBusConnection*, const char*, const char*, const char* interface,
                        const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                        gpointer self);
  static GVariant* on_get(GDBusConnection*, const char*, const char*, const char* interface,
                          const char* property, GError**, gpointer self);
  static gboolean on_set(GDBusConnection*, const char*, const char*, const char* interface,
                         const char* property, GVariant* value, GError**, gpointer self);
  GVariant* property(const std::string& interface, const std::string& name) const;
  GVariant* metadata() const;
  void player_method(const std::string& method, GDBusMethodInvocation* invocation);

  GDBusConnection* bus_ = nullptr;
  std::string desktop_entry_;
  MprisHandlers handlers_;
  MediaState state_;
  unsigned track_ = 0;  // a new track id whenever the station or the song changes
  guint root_id_ = 0;
  guint player_id_ = 0;
  guint owner_id_ = 0;
};

}  // namespace ondalume::desktop
