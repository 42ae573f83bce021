# Installation: the program, the files beside it, and the desktop integration.
