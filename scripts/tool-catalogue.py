"""The tool catalogue as Markdown, from `vextrel-cli tools` on standard input: one section a tool, its call line
and its description wrapped to 116 columns."""
import sys
import textwrap

blocks = [b for b in sys.stdin.read().split("\n\n") if b.strip()]
print("# Vextrel's tools\n")
print("Every tool of `vextrel-cli`, the window's control server and MCP, as `vextrel-cli tools` describes it")
print("(made by `scripts/guide-pictures.sh`; arguments in brackets are optional). How to call them:")
print("[pilotage.md](pilotage.md).\n")
for block in blocks:
    head, _, rest = block.strip("\n").partition("\n")
    name = head.split()[0]
    print(f"## {name}\n")
    print(f"`{head.strip()}`\n")
    text = " ".join(line.strip() for line in rest.splitlines())
    if text:
        print(textwrap.fill(text, width=116, break_long_words=False, break_on_hyphens=False) + "\n")
