"""The volume queries, over a scripted volume table and the machine's."""

import os
import sys
import types

import pytest

from windows import volumes

from scripting import GuidPath, SerialOfDevice, Volume

ERROR_INVALID_HANDLE = 6
ERROR_NO_MORE_FILES = 18
ERROR_NOT_READY = 21
ERROR_BAD_LENGTH = 24
ERROR_INVALID_NAME = 123
ACCESS_DENIED = 5


class Text(str):
    pass


def Records(log):
    return [(record.levelname, record.msg, record.args) for record in log.records]


@pytest.mark.parametrize("path", ["E:\\", "E:"])
def test_volume_information_of_a_root(script_volumes, path):
    script_volumes(Volume(1, "E:\\", label="Data", serial_number=1234,
                          max_component_length=200, flags=0x80006,
                          file_system="NTFS"))
    assert volumes.GetVolumeInformation(path) == (
        "Data", 1234, 200, 0x80006, b"NTFS")


@pytest.mark.parametrize("label, file_system, expected", [
    ("Donn\u00e9es \U0001F4BE", "\u00c6FS", ("Donn\u00e9es \U0001F4BE", "\u00c6FS".encode())),
    ("x" * 260, "y" * 260, ("x" * 260, b"y" * 260)),
])
def test_volume_information_texts(script_volumes, label, file_system, expected):
    script_volumes(Volume(1, "E:\\", label=label, file_system=file_system,
                          serial_number=2**32 - 1))
    label_text, serial, _, _, file_system_name = volumes.GetVolumeInformation("E:\\")
    assert (label_text, file_system_name) == expected
    assert serial == 2**32 - 1


@pytest.mark.parametrize("volume, error", [
    (Volume(1, "E:\\", failures={"GetVolumeInformationW": ERROR_NOT_READY}),
     ERROR_NOT_READY),
    # The label buffer holds 260 characters and a NUL.
    (Volume(1, "E:\\", label="x" * 261), ERROR_BAD_LENGTH),
])
def test_failed_volume_information_raises_windows_error(script_volumes, volume, error):
    script_volumes(volume)
    with pytest.raises(volumes.WindowsError) as raised:
        volumes.GetVolumeInformation("E:\\")
    assert raised.value.winerror == error


@pytest.mark.parametrize("path, message", [
    (None, "Expected str, got None"),
    (b"E:\\", "Argument 'path' has incorrect type (expected str, got bytes)"),
    (Text("E:\\"), "Argument 'path' has incorrect type (expected str, got Text)"),
    (3, "Argument 'path' has incorrect type (expected str, got int)"),
])
def test_volume_information_refuses_other_types(script_volumes, path, message):
    script_volumes(Volume(1, "E:\\"))
    with pytest.raises(TypeError) as raised:
        volumes.GetVolumeInformation(path)
    assert str(raised.value) == message


def test_volume_information_by_handle_of_a_scripted_volume(script_volumes, tmp_path):
    with open(tmp_path / "file", "w") as file:
        serial = SerialOfDevice(os.fstat(file.fileno()).st_dev)
        script_volumes(Volume(1, "E:\\", serial_number=serial, label="Stick",
                              file_system="FAT32", flags=6))
        assert volumes.GetVolumeInformationByHandle(file.fileno()) == (
            "Stick", serial, 255, 6, b"FAT32")


def test_volume_information_by_handle_on_the_machine(machine_volumes):
    with open(__file__) as file:
        label, serial, component_length, _, file_system = (
            volumes.GetVolumeInformationByHandle(file.fileno()))
    assert serial == SerialOfDevice(os.stat(__file__).st_dev)
    assert isinstance(label, str) and isinstance(file_system, bytes)
    assert component_length > 0


@pytest.mark.parametrize("handle, error", [
    ("3", TypeError),
    (1.5, TypeError),
    (2**63, OverflowError),
])
def test_volume_information_by_handle_converts_to_64_bits(handle, error):
    with pytest.raises(error):
        volumes.GetVolumeInformationByHandle(handle)


def test_volume_information_by_closed_handle_raises_windows_error(machine_volumes):
    descriptor = os.open(__file__, os.O_RDONLY)
    os.close(descriptor)
    with pytest.raises(volumes.WindowsError) as raised:
        volumes.GetVolumeInformationByHandle(descriptor)
    assert raised.value.winerror == ERROR_INVALID_HANDLE


@pytest.mark.parametrize("mount_paths, messages", [
    ([], []),
    # One drive-letter root and its two NULs fill the first buffer exactly.
    (["E:\\"], []),
    (["E:\\", "C:\\mnt\\data\\"],
     [("DEBUG", "%s isn't big enough, allocating %s bytes.", (10, 36))]),
])
def test_mount_paths(script_volumes, log, mount_paths, messages):
    script_volumes(Volume(1, *mount_paths))
    assert volumes._GetVolumePathNamesForVolumeName(GuidPath(1)) == mount_paths
    assert Records(log) == messages


@pytest.mark.parametrize("guid_path", [GuidPath(1).encode(), GuidPath(1)])
def test_mount_paths_take_text_and_bytes(script_volumes, guid_path):
    script_volumes(Volume(1, "E:\\"))
    assert volumes._GetVolumePathNamesForVolumeName(guid_path) == ["E:\\"]


@pytest.mark.parametrize("guid_path, message", [
    (1, "Argument 'guid_path' has incorrect type (expected str or bytes, got int)"),
    (Text(GuidPath(1)),
     "Argument 'guid_path' has incorrect type (expected str or bytes, got Text)"),
])
def test_mount_paths_refuse_other_types(guid_path, message):
    with pytest.raises(TypeError) as raised:
        volumes._GetVolumePathNamesForVolumeName(guid_path)
    assert str(raised.value) == message


def test_mount_paths_refuse_undecodable_bytes():
    with pytest.raises(UnicodeDecodeError):
        volumes._GetVolumePathNamesForVolumeName(b"\\\\?\\Volume{\xff}\\")


# A failed query raises instead of passing for a volume without mount points.
@pytest.mark.parametrize("mount_paths, guid_path, error, sizes", [
    (["E:\\"], GuidPath(1), ACCESS_DENIED, [10]),
    (["E:\\", "C:\\mnt\\data\\"], GuidPath(1), ACCESS_DENIED, [10, 36]),
    (["E:\\"], None, ERROR_INVALID_NAME, [10]),
])
def test_failed_mount_paths_raise_windows_error(script_volumes, log, mount_paths,
                                                guid_path, error, sizes):
    script_volumes(Volume(1, *mount_paths, failures={
        "GetVolumePathNamesForVolumeNameW": ACCESS_DENIED}))
    with pytest.raises(volumes.WindowsError) as raised:
        volumes._GetVolumePathNamesForVolumeName(guid_path)
    assert raised.value.winerror == error
    assert Records(log)[-1] == (
        "ERROR", "Could not write path names into %s-byte buffer.", (sizes[-1],))
    assert len(log.records) == len(sizes)


@pytest.mark.parametrize("enumeration, names, messages", [
    ([1, 2, 3], [1, 2, 3], []),
    ([1, 2, 2, 3], [1, 2], [2]),
    # Any repeat ends the enumeration, not only that of the last name.
    ([1, 2, 1, 3], [1, 2], [1]),
])
def test_list_volume_names(script_volumes, log, enumeration, names, messages):
    script_volumes(Volume(1), Volume(2), Volume(3),
                   enumeration=[GuidPath(number) for number in enumeration])
    assert volumes._ListVolumeNames() == [GuidPath(number) for number in names]
    assert Records(log) == [
        ("ERROR", "FindNextVolume improperly returned same value %s", (GuidPath(number),))
        for number in messages]


def test_list_volume_names_in_table_order(script_volumes):
    script_volumes(Volume(7), Volume(3))
    assert volumes._ListVolumeNames() == [GuidPath(7), GuidPath(3)]


@pytest.mark.parametrize("table, error", [
    ({"failures": {"FindFirstVolumeW": ACCESS_DENIED}}, ACCESS_DENIED),
    ({"failures": {"FindNextVolumeW": ERROR_NOT_READY}}, ERROR_NOT_READY),
    ({"enumeration": []}, ERROR_NO_MORE_FILES),
])
def test_failed_enumeration_raises_windows_error(script_volumes, table, error):
    script_volumes(Volume(1), Volume(2), **table)
    with pytest.raises(volumes.WindowsError) as raised:
        volumes._ListVolumeNames()
    assert raised.value.winerror == error


@pytest.mark.parametrize("serial_number, volume_id", [
    (1234, "serial:1234"),
    (0, "serial:0"),
    (2**32 - 1, "serial:4294967295"),
    ("1", "serial:1"),
])
def test_volume_id_from_serial_number(serial_number, volume_id):
    assert volumes._VolumeIDFromSerialNumber(serial_number) == volume_id


def test_volume_ids_are_interned():
    first = volumes._VolumeIDFromSerialNumber(1234)
    second = volumes._VolumeIDFromSerialNumber(1234)
    assert first is second
    assert first is sys.intern("serial:1234")


def test_volume_id_must_format_as_text():
    class Serial(str):
        def __rmod__(self, other):
            return b"serial:1"

    with pytest.raises(TypeError) as raised:
        volumes._VolumeIDFromSerialNumber(Serial("1"))
    assert str(raised.value) == "Expected str, got bytes"


def test_find_volume_id_reads_st_dev():
    assert volumes.FindVolumeID(types.SimpleNamespace(st_dev=5)) == "serial:5"
    with pytest.raises(AttributeError):
        volumes.FindVolumeID(object())


def test_find_volume_id_finds_the_identifier_function_at_each_call(monkeypatch):
    monkeypatch.setattr(volumes, "_VolumeIDFromSerialNumber", lambda serial: ("id", serial))
    assert volumes.FindVolumeID(types.SimpleNamespace(st_dev=5)) == ("id", 5)
