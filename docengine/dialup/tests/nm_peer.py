"""NetworkManager on a private bus for the dial-up layer's tests: a bus daemon of its own and
python-dbusmock's networkmanager template on it, with one connection profile per argument
(ID:TYPE:USER). Profiles whose ID starts with "Broken" fail to activate. Prints the bus address,
then answers one command per line of standard input:
  calls METHOD   the arguments of every call of METHOD so far (manager and profiles), as JSON
  quit           stops the mock and the bus
"""
import json
import os
import subprocess
import sys
import time

import dbus

NM = "org.freedesktop.NetworkManager"
MANAGER = "/org/freedesktop/NetworkManager"
SETTINGS = "/org/freedesktop/NetworkManager/Settings"
MOCK = "org.freedesktop.DBus.Mock"

# Activation as the template does it, except that active connections are numbered from 1 as
# NetworkManager numbers them, and a "Broken" profile's attempt ends deactivated (state 4).
ACTIVATE = """
number = 1
while '/org/freedesktop/NetworkManager/ActiveConnection/%d' % number in objects:
    number += 1
broken = str(objects[str(args[0])].settings['connection']['id']).startswith('Broken')
ret = dbus.ObjectPath(self.AddActiveConnection([], str(args[0]), str(args[2]), str(number),
                                               dbus.UInt32(4 if broken else 2)))
"""
# Update2 (settings, flags, args) as the template's Update, answering an empty result.
UPDATE2 = "self.ConnectionUpdate(self, args[0])\nret = dbus.Dictionary({}, signature='sv')"


def plain(value):
    """D-Bus values as JSON can hold them."""
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (bool, int, float)):
        return value
    return str(value)


def main():
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address)
    mock = subprocess.Popen([sys.executable, "-m", "dbusmock", "--system", "--template",
                             "networkmanager"], env=env, stdout=subprocess.DEVNULL)
    try:
        conn = dbus.bus.BusConnection(address)
        for _ in range(200):
            if conn.name_has_owner(NM):
                break
            time.sleep(0.05)
        manager = conn.get_object(NM, MANAGER)
        mock_manager = dbus.Interface(manager, MOCK)
        # Hanging up removes an active connection from the devices it is on: one is needed.
        mock_manager.AddEthernetDevice("mock_Modem", "ppp0", dbus.UInt32(30))
        mock_manager.AddMethod(NM, "ActivateConnection", "ooo", "o", ACTIVATE)
        settings = dbus.Interface(conn.get_object(NM, SETTINGS), NM + ".Settings")
        profiles = []
        for entry in sys.argv[1:]:
            name, kind, user = entry.split(":", 2)
            path = settings.AddConnection(dbus.Dictionary({
                "connection": dbus.Dictionary({"id": name, "type": kind}, signature="sv"),
                kind: dbus.Dictionary({"username": user}, signature="sv"),
            }, signature="sa{sv}"))
            profile = conn.get_object(NM, path)
            dbus.Interface(profile, MOCK).AddMethod(
                NM + ".Settings.Connection", "Update2", "a{sa{sv}}ua{sv}", "a{sv}", UPDATE2)
            profiles.append(profile)
        print(address, flush=True)
        for line in sys.stdin:
            command = line.split()
            if command[:1] == ["calls"]:
                calls = []
                for obj in [manager] + profiles:
                    calls += [plain(args) for _, args in
                              dbus.Interface(obj, MOCK).GetMethodCalls(command[1])]
                print(json.dumps(calls), flush=True)
            elif command[:1] == ["quit"]:
                break
    finally:
        mock.terminate()
        mock.wait()
        bus.terminate()
        bus.wait()


if __name__ == "__main__":
    main()
