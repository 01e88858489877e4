/* ZEMTAR: the frame dialog library, as its host sees it.
 *
 * The host keeps this order:
 *   1. load the library, then WDAUTOOPEN once;
 *   2. for each showing of the dialog: ODZEMTARPARAMSIN with the frame's
 *      settings, ODZEMTARDLG (0 when it comes to a frame, non-zero to show the
 *      dialog as it was left), ODZEMTARPARAMSOUT with 14 buffers of 8 bytes;
 *      then act on the dialog's result;
 *   3. WDAUTOREMOVE, let the library's messages be dispatched, unload (WEP).
 * All calls come on one thread, one at a time.
 */
#ifndef ZEMTAR_ZEMTAR_H
#define ZEMTAR_ZEMTAR_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define ZEMTAR_API __stdcall
#else
#define ZEMTAR_API
#endif

/* On Windows the module definition file names the exports and their ordinals. */
#if defined(ZEMTAR_BUILDING_LIBRARY) && !defined(_WIN32)
#define ZEMTAR_EXPORT __attribute__((visibility("default")))
#else
#define ZEMTAR_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of ODZEMTARDLG. */
enum {
    ZemtarResultNone = 0, /* no dialog, or no user input ever came */
    ZemtarResultApply = 1, /* apply the settings to the selected frame */
    ZemtarResultExit = 2, /* leave */
    ZemtarResultRemove = 3, /* remove the selected frame (already confirmed) */
    ZemtarResultPrevFrame = 101,
    ZemtarResultNextFrame = 102
};

/* Unit codes of ODZEMTARPARAMSIN. */
enum { ZemtarUnitInch = 0, ZemtarUnitCentimetre = 1, ZemtarUnitPoint = 2, ZemtarUnitPica = 3 };

/* Each buffer of ODZEMTARPARAMSOUT must hold this many bytes. */
#define ZEMTAR_OUT_BUFFER_SIZE 8
#define ZEMTAR_OUT_BUFFERS 14

ZEMTAR_EXPORT uint8_t ZEMTAR_API WDAUTOOPEN(int16_t unused);
ZEMTAR_EXPORT void ZEMTAR_API WDAUTOREMOVE(void);
ZEMTAR_EXPORT int16_t ZEMTAR_API WEP(int16_t exitFlag);

ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSIN(int16_t unitCode, int16_t wrap, int16_t widthRule, const char* width,
                                               int16_t heightRule, const char* height, const char* horzPos,
                                               int16_t horzRel, const char* horzGap, const char* vertPos,
                                               int16_t vertRel, const char* vertGap, int16_t moveWithText,
                                               int16_t lockAnchor);
/* Called again while its dialog shows (from a host's callback), it shows no
 * second dialog and returns 0, and brings the showing one to the front. */
ZEMTAR_EXPORT int16_t ZEMTAR_API ODZEMTARDLG(int16_t keepEditor);
ZEMTAR_EXPORT void ZEMTAR_API ODZEMTARPARAMSOUT(char* wrap, char* widthRule, char* width, char* heightRule,
                                                char* height, char* horzPos, char* horzRel, char* horzGap,
                                                char* vertPos, char* vertRel, char* vertGap, char* moveWithText,
                                                char* lockAnchor, char* marksState);

/* Automation, for the host stand-in and tests: a script plays the user. */
typedef void (*ZemtarPrintFn)(void* context, const char* line);
/* Loads a script; 0 when it is well-formed, otherwise -1 (see the error). */
ZEMTAR_EXPORT int zemtar_automation_start(const char* scriptText, const char* scriptName, ZemtarPrintFn print,
                                          void* context);
/* Plays what is left of the script; 0 when every line held, 1 otherwise. */
ZEMTAR_EXPORT int zemtar_automation_finish(void);
/* The first failure, naming the script's line; empty when none. */
ZEMTAR_EXPORT const char* zemtar_automation_error(void);
/* Delivers the library's posted messages, as a host's message loop would. */
ZEMTAR_EXPORT void zemtar_dispatch_messages(void);
/* A form's state: bit 1 exists, 2 has a window, 4 visible, 8 is the main
 * form, 16 is named by its library-wide reference. Names: "ZemtarDlg",
 * "AboutBox". */
ZEMTAR_EXPORT int zemtar_form_state(const char* formName);
/* Fault injection: the next form that is created fails to construct. */
ZEMTAR_EXPORT void zemtar_fail_next_form(void);

/* The host's window that the dialog is to stay over while it shows: on an
 * X11 display its window id (a document's toplevel window), 0 for none (the
 * default). Kept until changed; it takes effect at the next showing. Only the
 * GTK back-end on X11 uses it; the others ignore it. */
ZEMTAR_EXPORT void zemtar_set_host_window(uintptr_t window);

#ifdef __cplusplus
}
#endif

#endif
