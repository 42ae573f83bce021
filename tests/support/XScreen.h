// tests/support/XScreen.h: an X server seen and worked as a user does: its top-level windows,
// their titles, places and hints, what the screen shows of them, and XTest presses and keys; for
// the end-to-end driver and the package test's screen check.
#pragma once

#include "pictures/readers/Bitmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A window may go away between listing and reading it; such errors are expected, not fatal.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;   // x, y on the screen
    bool overrideRedirect = false;
};

class XScreen {
public:
    XScreen()
    {
        display_ = XOpenDisplay(nullptr);
        Require(display_ != nullptr, "cannot open the X display");
        XSetErrorHandler(IgnoreXError);
        root_ = DefaultRootWindow(display_);
        int event, error, major, minor;
        Require(XTestQueryExtension(display_, &event, &error, &major, &minor), "the X server has no XTEST extension");
    }
    ~XScreen() { XCloseDisplay(display_); }

    int Width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int Height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

    // The viewable top-level windows, topmost first. Under a window manager the children of the
    // root are its frames; each stands for the program's window inside it.
    std::vector<Window> Viewable()
    {
        // One snapshot: with the server held, no window can be mapped or unmapped between the
        // queries, so a window that hides just as another shows is never seen beside it.
        XGrabServer(display_);
        std::vector<Window> windows;
        for (Window child : Children(root_)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, child, &attributes) && attributes.map_state == IsViewable)
                windows.push_back(attributes.override_redirect ? child : ClientIn(child));
        }
        XUngrabServer(display_);
        XFlush(display_);
        return windows;
    }

    // The outer rectangle of a top-level window on the screen: its window manager's frame, or
    // the window itself when none frames it.
    std::optional<Geometry> Frame(Window window)
    {
        for (;;) {
            Window rootReturn, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
                return std::nullopt;
            if (children)
                XFree(children);
            if (parent == root_)
                return Place(window);
            window = parent;
        }
    }

    // The running window manager's name, empty when there is none.
    std::string WindowManager()
    {
        const std::vector<long> check = Cardinals(root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return check.empty() ? std::string() : Title(Window(check[0]));
    }

    // Whether the window says it is a dialog, as a message box does.
    bool Dialog(Window window)
    {
        const std::vector<long> types = Cardinals(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        return std::find(types.begin(), types.end(), long(Atom_("_NET_WM_WINDOW_TYPE_DIALOG"))) != types.end();
    }

    // Whether the window's list property (as "_NET_WM_STATE") holds the atom.
    bool Lists(Window window, const char* property, const char* atom)
    {
        const std::vector<long> atoms = Cardinals(window, property, XA_ATOM);
        return std::find(atoms.begin(), atoms.end(), long(Atom_(atom))) != atoms.end();
    }

    // Whether the window's size hints fix it at its present size.
    bool FixedSize(Window window)
    {
        XSizeHints hints{};
        long supplied = 0;
        const auto place = Place(window);
        return place && XGetWMNormalHints(display_, window, &hints, &supplied) && (hints.flags & PMinSize) &&
               (hints.flags & PMaxSize) && hints.min_width == place->width && hints.max_width == place->width &&
               hints.min_height == place->height && hints.max_height == place->height;
    }

    // Whether the window manager offers the user an action on the window (as "_NET_WM_ACTION_RESIZE");
    // nullopt when it does not say.
    std::optional<bool> Allows(Window window, const char* action)
    {
        const std::vector<long> actions = Cardinals(window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM);
        if (actions.empty())
            return std::nullopt;
        return std::find(actions.begin(), actions.end(), long(Atom_(action))) != actions.end();
    }

    std::string Title(Window window)
    {
        std::string title;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, Atom_("_NET_WM_NAME"), 0, 1024, False, Atom_("UTF8_STRING"), &type,
                               &format, &items, &after, &data) == Success &&
            type != None && data)
            title.assign(reinterpret_cast<char*>(data), items);
        else if (char* name = nullptr; XFetchName(display_, window, &name) && name) {
            title = name;
            XFree(name);
        }
        if (data)
            XFree(data);
        return title;
    }

    // The viewable top-level window with this title, or 0.
    Window Find(const std::string& title)
    {
        for (Window window : Viewable())
            if (Title(window) == title)
                return window;
        return 0;
    }

    std::optional<Geometry> Place(Window window)
    {
        XWindowAttributes attributes;
        Window child;
        Geometry g;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            !XTranslateCoordinates(display_, window, root_, 0, 0, &g.x, &g.y, &child))
            return std::nullopt;
        g.width = attributes.width;
        g.height = attributes.height;
        g.overrideRedirect = attributes.override_redirect;
        return g;
    }

    // Whether the window asks for no decorations, as a frameless window does.
    bool Borderless(Window window)
    {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        bool borderless = false;
        if (XGetWindowProperty(display_, window, Atom_("_MOTIF_WM_HINTS"), 0, 5, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            const long* hints = reinterpret_cast<const long*>(data);   // flags, functions, decorations, ...
            borderless = items >= 3 && (hints[0] & 2) && hints[2] == 0;
            XFree(data);
        }
        return borderless;
    }

    // What the screen shows of the window's area (x, y, width, height), in window coordinates;
    // empty when the window is gone.
    Bitmap Grab(Window window, int x, int y, int width, int height)
    {
        Bitmap shot;
        XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return shot;
        Require(image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF,
                "the X server does not use 8-bit RGB");
        shot.SetSize(width, height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                shot.Row(row)[column] = 0xFF000000u | Colour(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
        return shot;
    }

    Bitmap Grab(Window window)
    {
        const auto place = Place(window);
        return place ? Grab(window, 0, 0, place->width, place->height) : Bitmap{};
    }

    void Press(int screenX, int screenY, unsigned button = Button1)
    {
        XTestFakeMotionEvent(display_, -1, screenX, screenY, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
    }

    // Gives the window the keyboard, as a window manager does for the window a user picks.
    void Focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    void Type(KeySym key, KeySym modifier = NoSymbol)
    {
        const KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
        const KeyCode code = XKeysymToKeycode(display_, key);
        Require(code != 0 && (modifier == NoSymbol || modifierCode != 0), "a key is missing from the keyboard map");
        if (modifierCode)
            XTestFakeKeyEvent(display_, modifierCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (modifierCode)
            XTestFakeKeyEvent(display_, modifierCode, False, CurrentTime);
        XSync(display_, False);
    }

    // What a window manager sends when the user closes the window.
    void Close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Atom_("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(Atom_("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

private:
    // What the screen cannot do for a test ends it, as std::runtime_error.
    static void Require(bool ok, const std::string& what)
    {
        if (!ok)
            throw std::runtime_error(what);
    }

    Atom Atom_(const char* name) { return XInternAtom(display_, name, False); }

    std::vector<Window> Children(Window window)
    {
        std::vector<Window> windows;
        Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
            for (unsigned i = count; i-- > 0;)
                windows.push_back(children[i]);
        if (children)
            XFree(children);
        return windows;
    }

    // The program's window in a window manager's frame: the one that carries WM_STATE. A window
    // that no manager frames is its own.
    Window ClientIn(Window frame)
    {
        std::vector<Window> pending{frame};
        while (!pending.empty()) {
            const Window window = pending.back();
            pending.pop_back();
            if (!Cardinals(window, "WM_STATE", AnyPropertyType).empty())
                return window;
            for (Window child : Children(window))
                pending.push_back(child);
        }
        return frame;
    }

    // A property of 32-bit items (cardinals, windows, atoms), empty when the window has none.
    std::vector<long> Cardinals(Window window, const char* name, Atom type)
    {
        std::vector<long> items;
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, Atom_(name), 0, 1024, False, type, &actual, &format, &count, &after,
                               &data) == Success &&
            data && format == 32)
            items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data)
            XFree(data);
        return items;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
};
