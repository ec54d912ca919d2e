"""VolumeInfo: the table of volumes, over a scripted volume table."""

import logging
import re

import pytest

from common.volume_entry import DeviceType, VolumeEntry
from windows import volumes

from scripting import Guid, GuidPath, SerialOfDevice, Volume

ACCESS_DENIED = 5
ERROR_NOT_READY = 21
REFRESHING = "Refreshing volume information table."


def Messages(log, level=logging.DEBUG):
    return [(record.msg, record.args) for record in log.records
            if record.levelno == level]


def Refreshes(log):
    return [record for record in log.records if record.msg == REFRESHING]


def test_refresh_builds_one_entry_per_volume(script_volumes, volume_info, log):
    script_volumes(Volume(1, "C:\\mnt\\data\\", "E:\\", label="Data",
                          serial_number=1234, file_system="NTFS", drive_type=2,
                          total_bytes=10**12))
    entries = volume_info.AllVolumeEntries()
    assert entries == {"serial:1234": VolumeEntry(
        volume="serial:1234", mountpoint="E:\\", device_file=GuidPath(1),
        device_number=1234, uuid=Guid(1).encode(), model=None,
        device_type=DeviceType.REMOVABLE, label="Data", filesystem=b"ntfs",
        size=10**12)}
    [key] = entries
    assert key is volumes._VolumeIDFromSerialNumber(1234)
    assert ("Got multiple mounts for %s: %s",
            (GuidPath(1), ["E:\\", "C:\\mnt\\data\\"])) in Messages(log)
    info = Messages(log, logging.INFO)
    # logging keeps a lone mapping argument as the arguments themselves.
    assert info[:2] == [(REFRESHING, ()),
                        ("Got new volume entries: %r", volume_info._volume_entries)]
    assert info[2][0] == "Volume information refresh complete in %gs."
    assert isinstance(info[2][1][0], float)


def test_mount_paths_of_equal_length_keep_windows_order(script_volumes, volume_info, log):
    script_volumes(Volume(1, "F:\\", "E:\\"))
    assert volume_info.AllVolumeEntries()["serial:1"].mountpoint == "F:\\"
    assert ("Got multiple mounts for %s: %s", (GuidPath(1), ["F:\\", "E:\\"])) in Messages(log)


@pytest.mark.parametrize("drive_type, device_type", [
    (0, DeviceType.UNKNOWN),
    (1, DeviceType.UNKNOWN),
    (2, DeviceType.REMOVABLE),
    (3, DeviceType.INTERNAL),
    (4, DeviceType.NETWORK),
    (5, DeviceType.REMOVABLE),
    (6, DeviceType.RAM),
    (7, DeviceType.UNKNOWN),
    (2**32 - 1, DeviceType.UNKNOWN),
])
def test_device_type_of_drive_type(script_volumes, volume_info, drive_type, device_type):
    script_volumes(Volume(1, "E:\\", drive_type=drive_type))
    assert volume_info.AllVolumeEntries()["serial:1"].device_type is device_type


def test_unknown_capacity_is_zero(script_volumes, volume_info, log):
    script_volumes(Volume(1, "E:\\", total_bytes=5000,
                          failures={"GetDiskFreeSpaceExW": ERROR_NOT_READY}))
    assert volume_info.AllVolumeEntries()["serial:1"].size == 0
    assert ("Could not determine volume capacity for %r", ("E:\\",)) in Messages(log)


def test_unusable_volumes_are_left_out(script_volumes, volume_info, log):
    script_volumes(
        Volume(1),
        Volume(2, "F:\\", failures={"GetVolumePathNamesForVolumeNameW": ACCESS_DENIED}),
        Volume(3, "G:\\", failures={"GetVolumeInformationW": ERROR_NOT_READY}),
        Volume(4, "H:\\"))
    assert list(volume_info.AllVolumeEntries()) == ["serial:4"]
    assert ("Volume %s has no mount point. Skipping.", (GuidPath(1),)) in Messages(log)
    failures = [(record.msg, record.args, type(record.exc_info[1]))
                for record in log.records if record.exc_info]
    assert failures == [
        ("Could not determine mount point for %s", (GuidPath(2),), volumes.WindowsError),
        ("Unable to fetch volume info for %r, skipping.", ("G:\\",), volumes.WindowsError),
    ]


def test_later_volume_with_the_same_serial_number_wins(script_volumes, volume_info):
    script_volumes(Volume(1, "E:\\", serial_number=9), Volume(2, "F:\\", serial_number=9))
    entries = volume_info.AllVolumeEntries()
    assert [entry.mountpoint for entry in entries.values()] == ["F:\\"]


def test_entry_is_keyed_by_its_own_volume(script_volumes, volume_info, monkeypatch):
    script_volumes(Volume(1, "E:\\"))
    monkeypatch.setattr(volumes.volume_entry, "VolumeEntry",
                        lambda **fields: VolumeEntry(**dict(fields, volume="other")))
    assert list(volume_info.AllVolumeEntries()) == ["other"]


def test_guid_path_that_does_not_match_gives_no_uuid(script_volumes, volume_info,
                                                     monkeypatch):
    script_volumes(Volume(1, "E:\\"))
    monkeypatch.setattr(volumes, "VOLUME_NAME_GUID_MATCHER", re.compile("nothing"))
    assert volume_info.AllVolumeEntries()["serial:1"].uuid is None


def test_table_is_refreshed_on_first_use_and_on_demand(script_volumes, volume_info, log):
    script_volumes(Volume(1, "E:\\"))
    first = volume_info.AllVolumeEntries()
    script_volumes(Volume(2, "F:\\"))
    assert volume_info.AllVolumeEntries() == first
    assert len(Refreshes(log)) == 1
    assert list(volume_info.AllVolumeEntries(force_update=True)) == ["serial:2"]
    assert len(Refreshes(log)) == 2


def test_empty_table_is_refreshed_at_every_call(script_volumes, volume_info, log):
    script_volumes(Volume(1))
    assert volume_info.AllVolumeEntries() == {}
    assert volume_info.AllVolumeEntries() == {}
    assert len(Refreshes(log)) == 2


def test_entries_are_a_copy(script_volumes, volume_info):
    script_volumes(Volume(1, "E:\\"))
    entries = volume_info.AllVolumeEntries()
    entries["serial:2"] = None
    assert list(volume_info.AllVolumeEntries()) == ["serial:1"]


def test_lookup_never_refreshes(script_volumes, volume_info, log):
    script_volumes(Volume(1, "E:\\"))
    assert volume_info.GetVolumeEntryForVolumeID("serial:1") is None
    assert log.records == []
    volume_info.AllVolumeEntries()
    assert volume_info.GetVolumeEntryForVolumeID(volume_id="serial:1").mountpoint == "E:\\"


def test_lookup_by_device_number(script_volumes, volume_info):
    script_volumes(Volume(1, "E:\\", serial_number=1234))
    volume_info.AllVolumeEntries()
    assert volume_info.GetVolumeEntryForDeviceNumber(1234).mountpoint == "E:\\"
    assert volume_info.GetVolumeEntryForDeviceNumber(st_dev=4321) is None


def test_device_number_beyond_32_bits_is_not_found(script_volumes, volume_info):
    # Such a device's volume has a hash of it as its serial number.
    device = 2**40 + 5
    script_volumes(Volume(1, "E:\\", serial_number=SerialOfDevice(device)))
    volume_info.AllVolumeEntries()
    assert volume_info.GetVolumeEntryForDeviceNumber(device) is None


class Truth:
    """An object whose truth test raises."""

    def __bool__(self):
        raise ZeroDivisionError


def test_force_update_is_tested_only_when_there_is_a_table(script_volumes,
                                                           volume_info, log):
    script_volumes(Volume(1, "E:\\"))
    assert list(volume_info.AllVolumeEntries(Truth())) == ["serial:1"]
    with pytest.raises(ZeroDivisionError):
        volume_info.AllVolumeEntries(force_update=Truth())
    assert len(Refreshes(log)) == 1


def test_refresh_with_a_stale_token_does_nothing(script_volumes, volume_info, log):
    script_volumes(Volume(1, "E:\\"))
    token = volume_info._volume_ids
    new_token = volume_info._PopulateVolumeTable(token)
    assert new_token is volume_info._volume_ids is not token
    log.clear()
    assert volume_info._PopulateVolumeTable(current_volume_ids=token) is new_token
    assert log.records == []


def test_failed_enumeration_keeps_the_table(script_volumes, volume_info):
    script_volumes(Volume(1, "E:\\"))
    volume_info.AllVolumeEntries()
    entries, token = volume_info._volume_entries, volume_info._volume_ids
    script_volumes(Volume(1, "E:\\"), failures={"FindFirstVolumeW": ACCESS_DENIED})
    with pytest.raises(volumes.WindowsError):
        volume_info.AllVolumeEntries(True)
    assert volume_info._volume_entries is entries
    assert volume_info._volume_ids is token


class RecordingLock:
    """A lock that records how it is left and may drop the exception."""

    def __init__(self, drop):
        self.drop = drop
        self.exits = []

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc_value, traceback):
        self.exits.append(exc_type)
        return self.drop


@pytest.mark.parametrize("drop", [False, True])
def test_lock_is_left_on_every_exit(script_volumes, volume_info, drop):
    volume_info._lock = RecordingLock(drop)
    script_volumes(Volume(1, "E:\\"))
    volume_info.AllVolumeEntries()
    script_volumes(failures={"FindFirstVolumeW": ACCESS_DENIED})
    if drop:
        assert volume_info._PopulateVolumeTable(volume_info._volume_ids) is None
    else:
        with pytest.raises(volumes.WindowsError):
            volume_info._PopulateVolumeTable(volume_info._volume_ids)
    assert volume_info._lock.exits == [None, volumes.WindowsError]


def test_refresh_uses_the_module_functions_of_the_moment(script_volumes, volume_info,
                                                         monkeypatch):
    script_volumes(Volume(1, "E:\\"), Volume(2, "F:\\"))
    monkeypatch.setattr(volumes, "_ListVolumeNames", lambda: [GuidPath(2)])
    assert list(volume_info.AllVolumeEntries()) == ["serial:2"]


def test_find_volume_id_method(monkeypatch, volume_info):
    monkeypatch.setattr(volumes, "FindVolumeID", lambda stat_result: ("id", stat_result))
    assert volume_info.FindVolumeID(7) == ("id", 7)
