"""A reference host of the pelko module, in plain Python: a task executor,
an HTTP client over real sockets, a network delegate, a metrics delegate and
an instrumentation provider, and the host that runs a push-notification
manager with them."""
