"""Turns the sources in art/ into the files in assets/."""
