"""MetricsDelegate as the host sees it. The reports that native code makes
are followed beside the bindings, where native code can make them."""

import pytest

from pelko.client.common.metrics_delegate import MetricsDelegate


def test_docs():
    assert MetricsDelegate.__doc__ == (
        "Can be overridden by the client to record metrics reported by Pelko "
        "and most notably its sync engine.")
    assert MetricsDelegate.__init__.__doc__ == (
        "__init__(self: pelko.client.common.metrics_delegate.MetricsDelegate)"
        " -> None\n\nConstructor.\n")
    assert MetricsDelegate.RecordAssertion.__doc__ == (
        "RecordAssertion(self: "
        "pelko.client.common.metrics_delegate.MetricsDelegate, "
        "location: pelko.client.base.location.Location) -> None\n\n"
        "Notifies every time an assertion occurs.\n")


def test_record_assertion_id_is_left_to_subclasses():
    assert not hasattr(MetricsDelegate, "RecordAssertionId")


@pytest.mark.parametrize("cls", [MetricsDelegate,
                                 type("Subclass", (MetricsDelegate,), {})])
@pytest.mark.parametrize("location", [None, "file:1:function", 3])
def test_record_assertion_takes_only_a_location(cls, location):
    with pytest.raises(TypeError, match=r"^RecordAssertion\(\): incompatible"):
        cls().RecordAssertion(location)
