#include "shell/desktop/mpris.hpp"

#include <algorithm>
#include <cmath>

namespace ondalume::desktop {

namespace {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kIdentity = "Ondalume";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr const char* kTrackPrefix = "/br/com/ondalume/track/";

// The two interfaces media panels and media keys talk to; the optional Fullscreen, LoopStatus
// and Shuffle are left out. A live radio cannot seek, so CanSeek is false and Seek and
// SetPosition quietly do nothing.
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)XML";

// The properties that follow the page's state, announced with PropertiesChanged.
constexpr const char* kLiveProperties[] = {"PlaybackStatus", "Metadata", "Volume",  "CanGoNext",
                                           "CanGoPrevious",  "CanPlay",  "CanPause"};

std::string text(const OrderedJson& payload, const char* key) {
  auto it = payload.find(key);
  return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const char* status_word(const std::string& playback) {
  if (playback == "playing") return "Playing";
  if (playback == "paused") return "Paused";
  return "Stopped";
}

GVariant* strings(std::initializer_list<const char*> items) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const char* item : items) g_variant_builder_add(&builder, "s", item);
  return g_variant_builder_end(&builder);
}

}  // namespace

MediaState media_state_from(const OrderedJson& payload) {
  MediaState state;
  if (!payload.is_object()) return state;
  // With no current station the page sends the program's name in its place, which is as good
  // a title for the media panel.
  state.station = text(payload, "name");
  state.logo = text(payload, "logo");
  state.artist = text(payload, "artist");
  state.title = text(payload, "title");
  std::string playback = text(payload, "playback");
  if (playback == "playing" || playback == "paused") state.playback = playback;
  auto volume = payload.find("volume");
  if (volume != payload.end() && volume->is_number() && std::isfinite(volume->get<double>()))
    state.volume = std::clamp(volume->get<double>(), 0.0, 1.0);
  return state;
}

std::unique_ptr<Mpris> Mpris::create(GDBusConnection* bus, std::string desktop_entry,
                                     MprisHandlers handlers) {
  std::unique_ptr<Mpris> mpris(new Mpris());
  mpris->bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
  mpris->desktop_entry_ = std::move(desktop_entry);
  mpris->handlers_ = std::move(handlers);

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, on_get, on_set, {nullptr}};
  mpris->root_id_ = g_dbus_connection_register_object(
      bus, kMprisPath, g_dbus_node_info_lookup_interface(node, kRootInterface), &vtable,
      mpris.get(), nullptr, nullptr);
  mpris->player_id_ = g_dbus_connection_register_object(
      bus, kMprisPath, g_dbus_node_info_lookup_interface(node, kPlayerInterface), &vtable,
      mpris.get(), nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Another copy of the program may hold the name; media panels then show that one.
  mpris->owner_id_ = g_bus_own_name_on_connection(bus, kMprisBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
                                                  nullptr, nullptr, nullptr, nullptr);
  return mpris;
}

Mpris::~Mpris() {
  if (owner_id_) g_bus_unown_name(owner_id_);
  if (player_id_) g_dbus_connection_unregister_object(bus_, player_id_);
  if (root_id_) g_dbus_connection_unregister_object(bus_, root_id_);
  g_object_unref(bus_);
}

void Mpris::update(const MediaState& state) {
  bool new_track = state.station != state_.station || state.title != state_.title ||
                   state.artist != state_.artist;
  bool changed = new_track || state.playback != state_.playback || state.volume != state_.volume ||
                 state.logo != state_.logo;
  if (new_track) ++track_;
  state_ = state;
  if (!changed) return;

  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  for (const char* name : kLiveProperties)
    g_variant_builder_add(&props, "{sv}", name, property(kPlayerInterface, name));
  g_dbus_connection_emit_signal(
      bus_, nullptr, kMprisPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
      g_variant_new("(sa{sv}as)", kPlayerInterface, &props, nullptr), nullptr);
}

GVariant* Mpris::metadata() const {
  GVariantBuilder m;
  g_variant_builder_init(&m, G_VARIANT_TYPE("a{sv}"));
  if (state_.station.empty()) {
    g_variant_builder_add(&m, "{sv}", "mpris:trackid", g_variant_new_object_path(kNoTrack));
    return g_variant_builder_end(&m);
  }
  std::string track = kTrackPrefix + std::to_string(track_);
  g_variant_builder_add(&m, "{sv}", "mpris:trackid", g_variant_new_object_path(track.c_str()));
  const std::string& title = state_.title.empty() ? state_.station : state_.title;
  g_variant_builder_add(&m, "{sv}", "xesam:title", g_variant_new_string(title.c_str()));
  if (!state_.artist.empty())
    g_variant_builder_add(&m, "{sv}", "xesam:artist", strings({state_.artist.c_str()}));
  g_variant_builder_add(&m, "{sv}", "xesam:album", g_variant_new_string(state_.station.c_str()));
  if (!state_.logo.empty())
    g_variant_builder_add(&m, "{sv}", "mpris:artUrl", g_variant_new_string(state_.logo.c_str()));
  return g_variant_builder_end(&m);
}

GVariant* Mpris::property(const std::string& interface, const std::string& name) const {
  bool has_station = !state_.station.empty();
  if (interface == kRootInterface) {
    if (name == "CanQuit" || name == "CanRaise") return g_variant_new_boolean(TRUE);
    if (name == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (name == "Identity") return g_variant_new_string(kIdentity);
    if (name == "DesktopEntry") return g_variant_new_string(desktop_entry_.c_str());
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return strings({});
    return nullptr;
  }
  if (name == "PlaybackStatus") return g_variant_new_string(status_word(state_.playback));
  if (name == "Metadata") return metadata();
  if (name == "Volume") return g_variant_new_double(state_.volume);
  if (name == "Position") return g_variant_new_int64(0);
  if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
    return g_variant_new_double(1.0);
  if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanPlay" || name == "CanPause")
    return g_variant_new_boolean(has_station);
  if (name == "CanSeek") return g_variant_new_boolean(FALSE);
  if (name == "CanControl") return g_variant_new_boolean(TRUE);
  return nullptr;
}

void Mpris::player_method(const std::string& method, GDBusMethodInvocation* invocation) {
  bool playing = state_.playback == "playing";
  if (method == "PlayPause" || (method == "Play" && !playing) || (method == "Pause" && playing))
    handlers_.control("toggle", std::nullopt);
  else if (method == "Stop")
    handlers_.control("stop", std::nullopt);
  else if (method == "Next")
    handlers_.control("next", std::nullopt);
  else if (method == "Previous")
    handlers_.control("previous", std::nullopt);
  else if (method == "OpenUri")
    return g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR,
                                                         G_DBUS_ERROR_NOT_SUPPORTED, "OpenUri");
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void Mpris::on_method(GDBusConnection*, const char*, const char*, const char* interface,
                      const char* method, GVariant*, GDBusMethodInvocation* invocation,
                      gpointer self) {
  auto& mpris = *static_cast<Mpris*>(self);
  std::string name = method;
  if (std::string(interface) == kPlayerInterface) return mpris.player_method(name, invocation);
  if (name == "Raise") {
    mpris.handlers_.raise();
  } else if (name == "Quit" && !mpris.handlers_.quit()) {
    return g_dbus_method_invocation_return_error_literal(
        invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, kMprisQuitRefused);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* Mpris::on_get(GDBusConnection*, const char*, const char*, const char* interface,
                        const char* property, GError**, gpointer self) {
  return static_cast<Mpris*>(self)->property(interface, property);
}

gboolean Mpris::on_set(GDBusConnection*, const char*, const char*, const char*,
                       const char* property, GVariant* value, GError**, gpointer self) {
  auto& mpris = *static_cast<Mpris*>(self);
  // Rate stays 1: a live stream plays at its own pace.
  if (std::string(property) != "Volume") return TRUE;
  double volume = g_variant_get_double(value);
  if (std::isfinite(volume)) mpris.handlers_.control("volume", std::clamp(volume, 0.0, 1.0));
  return TRUE;
}

}  // namespace ondalume::desktop
