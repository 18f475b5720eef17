#include "shell/desktop/tray.hpp"

#include <libdbusmenu-glib/dbusmenu-glib.h>

#include <cmath>

#include "platform/program.hpp"

namespace ondalume::desktop {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kTrayFailed = "nao foi possivel criar o icone da bandeja";

constexpr const char* kItemXml = R"XML(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// The item protocol wants ARGB32 in network byte order, one entry per size offered.
GVariant* icon_pixmaps(std::span<const unsigned char> rgba) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  const int side = static_cast<int>(std::lround(std::sqrt(rgba.size() / 4.0)));
  if (side > 0 && static_cast<std::size_t>(side) * side * 4 == rgba.size()) {
    GVariantBuilder bytes;
    g_variant_builder_init(&bytes, G_VARIANT_TYPE("ay"));
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      g_variant_builder_add(&bytes, "y", rgba[i + 3]);
      g_variant_builder_add(&bytes, "y", rgba[i]);
      g_variant_builder_add(&bytes, "y", rgba[i + 1]);
      g_variant_builder_add(&bytes, "y", rgba[i + 2]);
    }
    g_variant_builder_add(&list, "(iiay)", side, side, &bytes);
  }
  return g_variant_ref_sink(g_variant_builder_end(&list));
}

GVariant* no_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(GDBusConnection* bus, const std::string& id,
                                           const std::string& title,
                                           std::span<const unsigned char> icon_rgba,
                                           TrayHandlers handlers) {
  std::unique_ptr<Tray> tray(new Tray());
  tray->bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
  tray->id_ = id;
  tray->title_ = title;
  tray->handlers_ = std::move(handlers);
  tray->pixmaps_ = icon_pixmaps(icon_rgba);
  tray->bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(current_process_id()) + "-1";

  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, &error);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  if (node) {
    tray->object_id_ = g_dbus_connection_register_object(bus, kTrayItemPath, node->interfaces[0],
                                                         &vtable, tray.get(), nullptr, &error);
    g_dbus_node_info_unref(node);
  }
  if (!tray->object_id_) {
    std::string cause = error ? error->message : "";
    g_clear_error(&error);
    return fail(std::string(kTrayFailed) + ": " + cause);
  }
  g_bus_own_name_on_connection(bus, tray->bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                               nullptr, nullptr, nullptr);

  DbusmenuServer* server = dbusmenu_server_new(kTrayMenuPath);
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const TrayEntry& entry : kTrayEntries) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new_with_id(entry.id);
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label);
    g_object_set_data(G_OBJECT(item), "ondalume-entry", const_cast<char*>(entry.identifier));
    g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                     G_CALLBACK(+[](DbusmenuMenuitem* activated, guint, gpointer self) {
                       auto* entry_id = static_cast<const char*>(
                           g_object_get_data(G_OBJECT(activated), "ondalume-entry"));
                       static_cast<Tray*>(self)->handlers_.menu_entry(entry_id);
                     }),
                     tray.get());
    dbusmenu_menuitem_child_append(root, item);
    g_object_unref(item);
  }
  dbusmenu_server_set_root(server, root);
  tray->menu_server_ = G_OBJECT(server);
  tray->menu_root_ = G_OBJECT(root);

  // Register now if a tray host is running, and again whenever one (re)appears.
  tray->watch_id_ =
      g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher,
                                     on_watcher_gone, tray.get(), nullptr);
  return tray;
}

Tray::~Tray() {
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (menu_server_) g_object_unref(menu_server_);
  if (menu_root_) g_object_unref(menu_root_);
  if (pixmaps_) g_variant_unref(pixmaps_);
  if (bus_) g_object_unref(bus_);
}

void Tray::on_watcher(GDBusConnection* bus, const char*, const char*, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem",
                         g_variant_new("(s)", tray->bus_name_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  tray->set_hosted(true);
}

void Tray::on_watcher_gone(GDBusConnection*, const char*, gpointer self) {
  static_cast<Tray*>(self)->set_hosted(false);
}

void Tray::set_hosted(bool hosted) {
  if (hosted == hosted_) return;
  hosted_ = hosted;
  if (handlers_.host_changed) handlers_.host_changed(hosted);
}

void Tray::on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                     GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  // Only the primary activation does something; the host opens the menu itself.
  if (g_strcmp0(method, "Activate") == 0) static_cast<Tray*>(self)->handlers_.activate();
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* Tray::on_property(GDBusConnection*, const char*, const char*, const char*,
                            const char* property, GError**, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(tray->id_.c_str());
  if (name == "Title") return g_variant_new_string(tray->title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return g_variant_ref(tray->pixmaps_);
  if (name == "AttentionIconPixmap" || name == "OverlayIconPixmap") return no_pixmaps();
  if (name == "ToolTip")  // no tooltip
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), "", "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kTrayMenuPath);
  return g_variant_new_string("");  // the icon names: we send pixels, not theme names
}

}  // namespace ondalume::desktop
