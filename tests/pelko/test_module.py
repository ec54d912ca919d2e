"""The pelko package: its tree of submodules, their docs and their classes."""

import gc
import importlib
import subprocess
import sys
import textwrap

import pytest

import pelko

UNIT_DOCS = {
    "client.base.buffer": "buffer bindings.",
    "client.base.chunked_buffer": "chunked_buffer bindings.",
    "client.base.instrumentation": "instrumentation bindings.",
    "client.base.location": "location bindings.",
    "client.base.logging": "logging bindings.",
    "client.base.task_executor": "task_executor bindings.",
    "client.common.http_client": "http_client bindings.",
    "client.common.http_delegate": "http_delegate bindings.",
    "client.common.metrics_delegate": "metrics_delegate bindings.",
    "client.proto.field_event_proto": "field_event.proto bindings.",
    "client.proto.invalidations_proto": "invalidations.proto bindings.",
    "client.proto.status_proto": "status.proto bindings.",
    "client.proto.trace_event_proto": "trace_event.proto bindings.",
    "invalidations.wtp": "wtp bindings.",
    "invalidations.push_notification_manager":
        "push_notification_manager bindings.",
}
PACKAGES = ["client", "client.base", "client.common", "client.proto",
            "invalidations"]


def submodule(path):
    module = pelko
    for name in path.split("."):
        module = getattr(module, name)
    return module


class NoSearch:
    """A finder that fails any import that would have to look for a file."""

    @staticmethod
    def find_spec(name, path=None, target=None):
        raise AssertionError("searched for " + name)


@pytest.mark.parametrize("path", PACKAGES + list(UNIT_DOCS))
def test_submodule_is_registered_under_its_full_name(path, monkeypatch):
    module = submodule(path)
    full_name = "pelko." + path
    assert module.__name__ == full_name
    assert sys.modules[full_name] is module
    monkeypatch.setattr(sys, "meta_path", [NoSearch()])
    assert importlib.import_module(full_name) is module


@pytest.mark.parametrize("path", [None] + PACKAGES)
def test_package_levels_have_no_doc(path):
    assert (submodule(path) if path else pelko).__doc__ is None


@pytest.mark.parametrize("path, doc", UNIT_DOCS.items())
def test_unit_sets_its_doc(path, doc):
    assert submodule(path).__doc__ == doc


@pytest.mark.parametrize("path", UNIT_DOCS)
def test_classes_belong_to_their_unit(path):
    module = submodule(path)
    classes = [value for value in vars(module).values()
               if isinstance(value, type)]
    for cls in classes:
        assert cls.__module__ == module.__name__
        assert repr(cls) == "<class '%s.%s'>" % (module.__name__,
                                                 cls.__name__)


def test_package_tree_holds_exactly_the_units():
    units = {name for name, value in sys.modules.items()
             if name.startswith("pelko.")}
    assert units == {"pelko." + path for path in PACKAGES + list(UNIT_DOCS)}


def test_package_holds_no_reference_that_python_cannot_see():
    # The importer owns the module's creation reference; native code keeps
    # none of its own, so every reference lies in a Python container.
    native_and_visible = sys.getrefcount(pelko) - 1
    visible = len(gc.get_referrers(pelko))
    assert native_and_visible == visible


FAILED_IMPORT = textwrap.dedent("""
    import gc, sys, types
    # The buffer unit, which runs first, finds its class name taken.
    taken = types.ModuleType("pelko.client.base.buffer")
    taken.Buffer = None
    sys.modules[taken.__name__] = taken
    try:
        import pelko
    except ImportError as error:
        print(error)
    gc.collect()
    print([module for module in gc.get_objects()
           if isinstance(module, types.ModuleType)
           and module.__name__ == "pelko"])
""")


def test_failed_start_up_is_an_import_error_and_frees_the_module():
    out = subprocess.run([sys.executable, "-c", FAILED_IMPORT], check=True,
                         capture_output=True, text=True).stdout
    assert out.splitlines() == [
        'generic_type: cannot initialize type "Buffer": an object with that '
        'name is already defined',
        "[]",
    ]


def _symbols(*nm_options):
    listing = subprocess.run(["nm", "-C", *nm_options, pelko.__file__],
                             check=True, capture_output=True, text=True).stdout
    return listing.splitlines()


def test_utility_libraries_are_linked_in_whole_and_kept_hidden():
    utility_functions = ["DecodeRune(", "OffsetMap::Serialize", "kxicu::ErrorCode::"]
    linked = _symbols("--defined-only")
    exported = _symbols("-D", "--defined-only")
    for function in utility_functions:
        assert any(function in line for line in linked), function
        assert not any(function in line for line in exported), function
