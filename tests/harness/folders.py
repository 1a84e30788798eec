"""Small helpers the end-to-end tests share for looking at what landed on disk."""

import os


def folder_tree(root):
    """Every file and folder under root, as relative paths with '/' (folders end with '/')."""
    found = set()
    for here, folders, files in os.walk(root):
        rel = os.path.relpath(here, root)
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        found |= {prefix + f + "/" for f in folders}
        found |= {prefix + f for f in files}
    return found
