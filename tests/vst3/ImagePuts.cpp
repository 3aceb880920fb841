/*
 * Counts image uploads into a window's descendants with the X RECORD extension. The Recording
 * constructor opens two display connections and creates a context for core PutImage requests from
 * all clients, plus ShmPutImage when the server offers MIT-SHM. It then enables the context
 * asynchronously on the data connection. The callback stores each request's drawable. take()
 * drains pending replies, reads the window tree again and counts the stored drawables now below
 * the top-level window, then clears them. A failed setup step leaves recording false, and take()
 * then returns 0.
 */
#include "ImagePuts.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int shmPutImageMinorOpcode = 3; // X_ShmPutImage

/** The windows below a window, at any depth. */
void addDescendants (Display* display, Window window, std::vector<Window>& found)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // A failed query, such as for a window that no longer exists, adds nothing below it.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        found.push_back (children[i]);
        addDescendants (display, children[i], found);
    }

    if (children != nullptr)
        XFree (children);
}
} // namespace

struct ImagePuts::Recording
{
    explicit Recording (Window window) : topLevel (window)
    {
        control = XOpenDisplay (nullptr);
        // The enabled context occupies the data connection, so the context is created, disabled
        // and freed over the control connection.
        data = XOpenDisplay (nullptr);

        if (control == nullptr || data == nullptr)
            return;

        int major = 0, minor = 0;

        if (XRecordQueryVersion (control, &major, &minor) == 0)
            return;

        XRecordRange* ranges[2] {};
        int numRanges = 0;

        ranges[numRanges] = XRecordAllocRange();
        ranges[numRanges]->core_requests.first = X_PutImage;
        ranges[numRanges]->core_requests.last = X_PutImage;
        ++numRanges;

        int shmOpcode = 0, shmEvent = 0, shmError = 0;

        if (XQueryExtension (control, "MIT-SHM", &shmOpcode, &shmEvent, &shmError) != 0)
        {
            ranges[numRanges] = XRecordAllocRange();
            ranges[numRanges]->ext_requests.ext_major.first = (unsigned char) shmOpcode;
            ranges[numRanges]->ext_requests.ext_major.last = (unsigned char) shmOpcode;
            ranges[numRanges]->ext_requests.ext_minor.first = shmPutImageMinorOpcode;
            ranges[numRanges]->ext_requests.ext_minor.last = shmPutImageMinorOpcode;
            ++numRanges;
        }

        XRecordClientSpec clients = XRecordAllClients;
        // The 0 asks for no server times or sequence numbers in the intercepted data.
        context = XRecordCreateContext (control, 0, &clients, 1, ranges, numRanges);

        for (int i = 0; i < numRanges; ++i)
            XFree (ranges[i]);

        if (context == 0)
            return;

        // The context must exist on the server before the other connection enables it.
        XSync (control, False);
        // This is passed as the callback's closure, which works because Recording lives behind a
        // unique_ptr and never moves.
        recording = XRecordEnableContextAsync (data, context, &Recording::intercepted, reinterpret_cast<XPointer> (this)) != 0;
    }

    ~Recording()
    {
        if (context != 0)
        {
            XRecordDisableContext (control, context);
            XSync (control, False);
            XRecordFreeContext (control, context);
        }

        if (data != nullptr)
            XCloseDisplay (data);

        if (control != nullptr)
            XCloseDisplay (control);
    }

    static void intercepted (XPointer closure, XRecordInterceptData* intercept)
    {
        auto& self = *reinterpret_cast<Recording*> (closure);

        // Both requests name their drawable in the four bytes after the opcode and length.
        if (intercept->category == XRecordFromClient && intercept->data_len * 4 >= 8)
        {
            std::uint32_t drawable = 0;
            std::memcpy (&drawable, intercept->data + 4, sizeof (drawable));
            self.drawables.push_back ((Window) drawable);
        }

        // Each intercept is freed, whether or not it was a client request.
        XRecordFreeData (intercept);
    }

    int take()
    {
        if (! recording)
            return 0;

        // The callback runs only inside this call and on this thread, so drawables needs no lock.
        XRecordProcessReplies (data);

        std::vector<Window> below;
        // The tree is read now, so puts into windows destroyed since then are not counted.
        addDescendants (control, topLevel, below);

        // Each put counts once, so three puts into one child give 3. Puts into the top-level
        // window itself are not counted but are still cleared.
        const auto count = std::count_if (drawables.begin(), drawables.end(), [&] (Window drawable)
                                          { return std::find (below.begin(), below.end(), drawable) != below.end(); });
        drawables.clear();
        return (int) count;
    }

    Window topLevel;
    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    bool recording = false;
    std::vector<Window> drawables;
};

ImagePuts::ImagePuts (unsigned long topLevelWindow) : recording (std::make_unique<Recording> ((Window) topLevelWindow)) {}

ImagePuts::~ImagePuts() = default;

bool ImagePuts::isRecording() const
{
    return recording->recording;
}

int ImagePuts::take()
{
    return recording->take();
}
