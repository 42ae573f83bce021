"""Drawing and file writing for the generated pictures."""
