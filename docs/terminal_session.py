"""Terminal sessions in the documentation: a block of `$ COMMAND` lines, each followed by what it
prints, shown as a console session and run by the doctest builder, each command through the
`shell` function the page's test setup defines, its lines the output expected."""

from docutils import nodes
from sphinx.util.docutils import SphinxDirective

PROMPT = "$ "


def as_doctest(lines: list[str]) -> str:
    """The session as the doctest the builder runs: a call of shell per command."""
    test = []
    for line in lines:
        if line.startswith(PROMPT):
            test.append(f">>> shell({line.removeprefix(PROMPT)!r})")
        else:
            test.append(line or "<BLANKLINE>")
    return "\n".join(test)


class TerminalSession(SphinxDirective):
    """```{terminal}``` in MyST: the reader sees the session as written, the doctest builder tests
    it as a doctest of the page's default group."""

    has_content = True

    def run(self) -> list[nodes.Node]:
        text = "\n".join(self.content)
        node = nodes.literal_block(text, text, language="console", testnodetype="doctest", groups=["default"],
                                   options={})
        # The doctest builder runs a node's "test" text when it has one, instead of what it shows.
        node["test"] = as_doctest(list(self.content))
        self.set_source_info(node)
        return [node]


def setup(app):
    app.add_directive("terminal", TerminalSession)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
