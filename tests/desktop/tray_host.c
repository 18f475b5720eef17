/* A tray host for the desktop tests: owns org.kde.StatusNotifierWatcher on the session bus and
 * accepts every item's registration, as a desktop's panel does (KDE, XFCE, GNOME with the
 * AppIndicator extension). Prints "ready" once the name is owned; runs until killed. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

static const char* kXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "</interface></node>";

static void on_method(GDBusConnection* bus, const char* sender, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)method, (void)parameters, (void)data;
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* on_property(GDBusConnection* bus, const char* sender, const char* path,
                             const char* interface, const char* property, GError** error,
                             gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)error, (void)data;
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_boolean(TRUE);
}

static void on_bus(GDBusConnection* bus, const char* name, gpointer data) {
  (void)name, (void)data;
  static const GDBusInterfaceVTable vtable = {on_method, on_property, NULL, {0}};
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, NULL);
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                    NULL, NULL, NULL);
  g_dbus_node_info_unref(node);
}

static void on_name(GDBusConnection* bus, const char* name, gpointer data) {
  (void)bus, (void)name, (void)data;
  printf("ready\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection* bus, const char* name, gpointer data) {
  (void)bus, (void)name, (void)data;
  fprintf(stderr, "tray host: could not own the watcher's name\n");
  exit(1);
}

int main(void) {
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_lost, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
