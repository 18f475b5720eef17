#!/usr/bin/python3
"""A stand-in desktop notification server (org.freedesktop.Notifications) on the session bus:
answers Notify with a fresh id and prints each notification as one JSON line. Prints "ready"
once it owns the name. Clicks are played by emitting ActionInvoked from outside."""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg direction="in" type="s" name="app_name"/>
      <arg direction="in" type="u" name="replaces_id"/>
      <arg direction="in" type="s" name="app_icon"/>
      <arg direction="in" type="s" name="summary"/>
      <arg direction="in" type="s" name="body"/>
      <arg direction="in" type="as" name="actions"/>
      <arg direction="in" type="a{sv}" name="hints"/>
      <arg direction="in" type="i" name="expire_timeout"/>
      <arg direction="out" type="u" name="id"/>
    </method>
    <method name="GetCapabilities"><arg direction="out" type="as" name="caps"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u" name="id"/></method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>"""

last_id = 0


def on_call(connection, sender, path, interface, method, params, invocation):
    global last_id
    if method == 'Notify':
        app, _, _, summary, body, actions, hints, _ = params.unpack()
        last_id += 1
        print(json.dumps({'id': last_id, 'app': app, 'summary': summary, 'body': body,
                          'actions': actions, 'urgency': hints.get('urgency')}), flush=True)
        invocation.return_value(GLib.Variant('(u)', (last_id,)))
    elif method == 'GetCapabilities':
        invocation.return_value(GLib.Variant('(as)', (['actions', 'body'],)))
    elif method == 'GetServerInformation':
        invocation.return_value(GLib.Variant('(ssss)', ('stand-in', 'ondalume-tests', '1', '1.2')))
    else:
        invocation.return_value(None)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object('/org/freedesktop/Notifications', node.interfaces[0], on_call, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.Notifications', Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda *_: print('ready', flush=True), lambda *_: sys.exit(1))
GLib.MainLoop().run()
