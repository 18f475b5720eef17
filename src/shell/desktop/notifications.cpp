#include "shell/desktop/notifications.hpp"

namespace ondalume::desktop {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kOpenAction = "default";
constexpr const char* kOpenLabel = "Abrir Ondalume";

}  // namespace

std::unique_ptr<Notifications> Notifications::create(GDBusConnection* bus, std::string app_name,
                                                     std::string desktop_entry,
                                                     std::function<void()> open) {
  std::unique_ptr<Notifications> n(new Notifications());
  n->bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
  n->app_name_ = std::move(app_name);
  n->desktop_entry_ = std::move(desktop_entry);
  n->open_ = std::move(open);
  n->cancellable_ = g_cancellable_new();
  n->action_subscription_ =
      g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_action, n.get(), nullptr);
  return n;
}

Notifications::~Notifications() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_dbus_connection_signal_unsubscribe(bus_, action_subscription_);
  g_object_unref(bus_);
}

void Notifications::post(const OrderedJson& notice) {
  auto text = notice.is_object() ? notice.find("text") : notice.end();
  if (!notice.is_object() || text == notice.end() || !text->is_string() ||
      text->get_ref<const std::string&>().empty())
    return;
  bool error = notice.value("kind", "") == "error";
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kOpenAction);
  g_variant_builder_add(&actions, "s", kOpenLabel);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(desktop_entry_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(error ? 2 : 1));
  // No server (a bare session): the reply is an error, and the page's notice is all there is.
  g_dbus_connection_call(
      bus_, kService, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, "", app_name_.c_str(),
                    text->get_ref<const std::string&>().c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_posted, &posted_);
}

void Notifications::on_posted(GObject* bus, GAsyncResult* result, gpointer data) {
  // Cancelled when its owner went: then `data` is not touched.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (!reply) return;  // cancelled, or refused by the server
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  static_cast<std::set<guint32>*>(data)->insert(id);
}

void Notifications::on_action(GDBusConnection*, const char*, const char*, const char*, const char*,
                              GVariant* parameters, gpointer self) {
  auto& n = *static_cast<Notifications*>(self);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;  // anyone may emit
  guint32 id = 0;
  const char* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (n.posted_.count(id) && std::string(action) == kOpenAction) n.open_();
}

}  // namespace ondalume::desktop
