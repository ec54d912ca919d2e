"""Importing windows.volumes: its namespace, its constants and its failures."""

import textwrap

import pytest

from common import utils
from common import volume_entry
from common.service import service
from platforms import platform_utils
from windows import volumes
from windows import winwrap

import scripting

DeviceType = volume_entry.DeviceType


def test_module_binds_its_name_logger_and_host_modules():
    assert volumes.__name__ == "windows.volumes"
    assert volumes.__doc__ == "Volume information cache service."
    assert volumes.LOGGER.name == "windows.volumes"
    assert volumes.utils is utils
    assert volumes.volume_entry is volume_entry
    assert volumes.service is service
    assert volumes.platform_utils is platform_utils
    assert volumes.WindowsError is winwrap.WindowsError
    assert issubclass(volumes.WindowsError, OSError)


def test_drive_type_map_holds_the_seven_windows_codes_in_order():
    assert list(volumes.DRIVE_TYPE_MAP.items()) == [
        (0, DeviceType.UNKNOWN),
        (1, DeviceType.UNKNOWN),
        (2, DeviceType.REMOVABLE),
        (3, DeviceType.INTERNAL),
        (4, DeviceType.NETWORK),
        (5, DeviceType.REMOVABLE),
        (6, DeviceType.RAM),
    ]


@pytest.mark.parametrize("name, guid", [
    (scripting.GuidPath(0x0b3b4ab5), scripting.Guid(0x0b3b4ab5)),
    ("\\\\?\\Volume{a_b-1}\\rest", "a_b-1"),
    ("C:\\", None),
    ("\\\\?\\Volume{}\\", None),
    ("\\\\?\\Volume{abc}", None),
    ("\\\\?\\Volume{ab c}\\", None),
    ("\\\\?\\Volume{d\u00e9f}\\", None),
    ("x\\\\?\\Volume{abc}\\", None),
])
def test_guid_matcher_takes_the_guid_of_a_volume_guid_path(name, guid):
    match = volumes.VOLUME_NAME_GUID_MATCHER.match(name)
    assert (match and match.group(1)) == guid


def test_guid_pattern_is_the_systems():
    pattern = volumes.VOLUME_NAME_GUID_MATCHER.pattern
    assert pattern == r"\\\\\?\\Volume\{([\w-]+)\}\\"
    assert len(pattern) == 28


def test_volume_info_is_what_the_registry_makes_of_the_class():
    volume_info_class = volumes.VolumeInfo.__wrapped__
    assert volume_info_class.__name__ == "VolumeInfo"
    assert volume_info_class.__module__ == "windows.volumes"
    assert volume_info_class.__bases__ == (object,)
    assert volume_info_class.__doc__.startswith(
        "Volume information cache service.\n\n  On Windows this currently")
    assert volumes.VolumeInfo() is volumes.VolumeInfo()
    assert isinstance(volumes.VolumeInfo(), volume_info_class)


@pytest.mark.parametrize("function, first_line", [
    (volumes._ListVolumeNames, "Returns a list of UNC volume names."),
    (volumes.GetVolumeInformationByHandle,
     "Retrieves volume information as per the win32 call of the same name."),
    (volumes.GetVolumeInformation,
     "Retrieves volume information as per the win32 call of the same name."),
    (volumes._GetVolumePathNamesForVolumeName,
     "Retrieves volume paths as per the win32 call of the same name."),
    (volumes.FindVolumeID, "Get the volume ID from the VolumeInfo service."),
    (volumes.IsFAT, "Returns True if the filesystem is of the FAT family."),
    (volumes.VolumeInfo.__wrapped__.AllVolumeEntries,
     "Returns the volume entry dictionary."),
    (volumes.VolumeInfo.__wrapped__.FindVolumeID,
     "Get the volume ID from the VolumeInfo service."),
])
def test_docstrings(function, first_line):
    assert function.__doc__.splitlines()[0] == first_line


CAPSULE_WITH_SIGNATURE = textwrap.dedent("""
    import ctypes
    new_capsule = ctypes.pythonapi.PyCapsule_New
    new_capsule.restype = ctypes.py_object
    new_capsule.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    SIGNATURE = b"PyObject *(int)"
    ANY_FUNCTION = ctypes.cast(ctypes.pythonapi.Py_IncRef, ctypes.c_void_p)
    winwrap = types.ModuleType("windows.winwrap")
    winwrap.__native_functions__ = {
        "RaiseWindowsError": new_capsule(ANY_FUNCTION, SIGNATURE, None)}
    sys.modules["windows.winwrap"] = winwrap
""")


@pytest.mark.parametrize("setup, error", [
    pytest.param(
        'sys.modules["windows.winwrap"] = types.ModuleType("windows.winwrap")',
        "ImportError: windows.winwrap does not export expected native "
        "function RaiseWindowsError",
        id="no RaiseWindowsError"),
    pytest.param(
        CAPSULE_WITH_SIGNATURE,
        "TypeError: native function windows.winwrap.RaiseWindowsError has "
        "wrong signature (expected PyObject *(int, struct "
        "RaiseWindowsErrorArgs const *), got PyObject *(int))",
        id="wrong signature"),
    pytest.param(
        'common = types.ModuleType("common"); common.__path__ = []\n'
        'sys.modules["common"] = common',
        "ImportError: cannot import name 'utils' from 'common'",
        id="host module missing"),
    pytest.param(
        "from common import volume_entry\n"
        "class DeviceType: UNKNOWN = 0\n"
        "volume_entry.DeviceType = DeviceType",
        "AttributeError: type object 'DeviceType' has no attribute 'REMOVABLE'",
        id="device type missing"),
    pytest.param(
        "from common.service import service\n"
        "def Singleton(cls): raise ValueError('no registry for ' + cls.__name__)\n"
        "service.Singleton = Singleton",
        "ValueError: no registry for VolumeInfo",
        id="registry refuses"),
])
def test_failed_import_raises_and_leaves_no_module(setup, error):
    result = scripting.RunPython("import sys, traceback, types\n" + setup + """
try:
    import windows.volumes
except BaseException as error:
    print(f"{type(error).__name__}: {error}")
    print("init windows.volumes" in traceback.format_exc())
    print("windows.volumes" in sys.modules)
""")
    assert result.stdout.splitlines() == [error, "True", "False"], result.stderr


def test_import_makes_no_windows_call(tmp_path):
    # A malformed scripted table would make any volume call fail aloud.
    fixture = tmp_path / "volumes.json"
    fixture.write_text("not json")
    result = scripting.RunPython(f"""
import os
os.environ["PELKO_VOLUMES_FIXTURE"] = {str(fixture)!r}
import windows.volumes
print("imported")
""")
    assert (result.stdout, result.stderr) == ("imported\n", "")
