/* vemo32: the document engine.
 *
 * A program describes printed pages through these flat calls; each drawing call appends one
 * record to a binary job file, and vpEndDoc closes the file and starts the viewer `vemo` on it.
 * The library draws nothing itself.
 *
 * Conventions
 *   - Documents are numbered 1..20 (the number vpStartDoc returns). A call with a number outside
 *     1..20, for a slot not in use, or before the first vpStartDoc, does nothing; calls with a
 *     result then return 0.
 *   - Texts are NUL-terminated UTF-8, owned by the caller; a NULL text counts as empty. "Trimmed"
 *     means surrounding spaces (code 32) removed. Texts stored after a 16-bit length are cut to
 *     32767 bytes at a character boundary.
 *   - Coordinates are from the page's top left corner, in inches, or in centimetres for a
 *     document started with units = 1; the engine copies them into the job file unchanged.
 *   - Colours are 0x00BBGGRR (red in the low byte). Alignment: 0 = x is the left end of the text,
 *     1 = x is its centre, 2 = x is its right end; y is the top of the text line.
 *   - Font style bits: 1 bold, 2 italic, 4 underline, 8 strike-through; 0 regular.
 *   - All calls of a program must come from one thread.
 *   - A job file holds 32-bit positions, so it cannot grow past 2 GiB. A document that would is
 *     cut before the first record that does not fit: a line in bold red at the top of that
 *     page says "The document was cut here: a print job file cannot exceed 2 GiB.", every later
 *     record is dropped, and vpEndDoc still writes a complete file the viewer shows.
 *
 * The viewer: `vemo` from this library's own folder when it is there, otherwise from PATH. The
 * environment variable VEMO_VIEWER, when set, names the viewer program instead of both.
 * Measuring uses the default printer: the [windows] Device= entry of ~/.config/vemo/win.ini
 * ($XDG_CONFIG_HOME honoured) when set, else the CUPS default destination, else the built-in
 * "Print to PDF" at 600 dpi.
 */
#ifndef VEMO32_H
#define VEMO32_H

#include <stdint.h>

#if defined(VEMO32_BUILDING)
#define VEMO_API __attribute__((visibility("default")))
#else
#define VEMO_API
#endif

#define VEMO_VERSION_MAJOR 1
#define VEMO_VERSION_MINOR 72

/* ---- Result codes ------------------------------------------------------------------------ */

/* The numbers the calls below return; each call's comment names the ones it gives. */
#define VP_OK 0 /* done: vpSelfExtract, vpMailInit; VM_OK for the senders */

/* vpStartDoc: a document number 1..20, or one of these. */
#define VP_START_NO_SLOT (-1)       /* all 20 document slots are in use */
#define VP_START_CANNOT_CREATE (-2) /* the job file (or a free generated name) cannot be made */
#define VP_START_FILE_EXISTS (-3)   /* a file of that name exists; it is left untouched */

/* vpSelfExtract. */
#define VP_EXTRACT_NO_PROGRAM (-1)    /* the program cannot be opened, is not a regular file or
                                        is larger than 64 MiB (a viewer is a few MB) */
#define VP_EXTRACT_CANNOT_CREATE (-2) /* the output file cannot be created or written */
#define VP_EXTRACT_BAD_JOB (-3)       /* the job file cannot be opened or is not a job vpEndDoc
                                        finished */
#define VP_EXTRACT_OUTPUT_EXISTS (-4) /* the output file exists */
#define VP_EXTRACT_NO_JOB (-5)        /* the job file is missing */

/* vpMailInit. */
#define VP_LABEL_NO_FILE 1     /* the template file does not exist (or an invalid document) */
#define VP_LABEL_MISSING_KEY 2 /* a key is missing or empty, or the section is */
#define VP_LABEL_PAGE_HEIGHT 4 /* pageheight below 0.1 */
#define VP_LABEL_PAGE_WIDTH 5  /* pagewidth below 0.1 */
#define VP_LABEL_HEIGHT 6      /* labHeight below 0.001 */
#define VP_LABEL_WIDTH 7       /* labWidth below 0.001 */
#define VP_LABEL_COLUMNS 8     /* cols below 1, or 1000 and above */
#define VP_LABEL_ROWS 9        /* rows below 1, or 1000 and above */
#define VP_LABEL_LINES 10      /* lines below 1, or 1000 and above */
#define VP_LABEL_NOT_FINITE 11 /* a value is not a finite number ("nan", "inf") */
#define VP_LABEL_TOO_MANY_LINES 12 /* cols x rows x lines is above 10,000 text lines a page */

/* The senders (vmSendMail, vmSendMailEx, vmSendBlindEx). A server's reply code (100..599) is
 * returned as it stands: the command it answered failed. Every other value is one of these. */
#define VM_OK 0             /* sent */
#define VM_NO_OPTIONS (-1)  /* vmSendMail: no complete options, and their dialog was cancelled */
#define VM_CANCELLED (-2)   /* cancelled: e-mail dialog, password prompt or progress window */
#define VM_NO_ENTRY (-3)    /* the dial-up entry does not exist */
#define VM_DIAL_FAILED (-4) /* dialling failed */
/* The reply address, subject, an attachment or display name holds a line break (refused before
 * anything is sent). */
#define VM_LINE_BREAK (-5)
#define VM_NOT_SMTP (-6)        /* the server answered with something that is not an SMTP reply */
#define VM_REPLY_TOO_LONG (-7)  /* a server reply ran past 512 lines or 64 KiB */
#define VM_DEADLINE (-8)        /* the session outlasted 2 minutes + 1 s per 32 KiB of message */
#define VM_BAD_ATTACHMENT (-9)  /* an attachment is missing, unreadable or not a regular file */
#define VM_PART_FILE (-10)      /* an attachment's part file could not be written (temp folder) */
/* The security the mail options ask for could not be had: the server does not offer STARTTLS,
 * or the TLS handshake failed. Nothing was sent in the clear. */
#define VM_TLS_REFUSED (-11)
/* The server's certificate was refused: not signed by a trusted authority, made out for another
 * name, expired or not yet valid. */
#define VM_CERTIFICATE_REJECTED (-12)
/* The server refused the login (user name or password), or offers no login this mailer speaks
 * (AUTH PLAIN or LOGIN). A password kept for this run is forgotten. */
#define VM_LOGIN_REFUSED (-13)
/* A login over a connection without TLS that the mail options do not allow. */
#define VM_PLAIN_LOGIN (-14)
#define VM_NETWORK_ERROR 10000  /* plus errno: a network failure (10111 refused, 10110 timed out) */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Document lifecycle ------------------------------------------------------------------ */

/* vpStartDoc flags (combine with OR). */
#define VP_FLAG_BACKGROUND_VIEW 1 /* start the viewer now and feed it pages as they finish */
#define VP_FLAG_VIEW_128 128      /* 128, 256, 512, 1024 choose the header's viewCode (else 64) */
#define VP_FLAG_VIEW_256 256
#define VP_FLAG_VIEW_512 512
#define VP_FLAG_VIEW_1024 1024
/* 2, 4, 8, 16, 32, 2048, 8192 are copied into the job header for the viewer. */

/* vpEndDoc mode bits. Without 1, 8, 16, 32 or 64 the viewer previews the document. */
#define VP_END_PRINT 1              /* viewer argument "-P" */
#define VP_END_NO_VIEWER 2          /* start no viewer */
#define VP_END_DELETE 4             /* the job file is deleted after use */
#define VP_END_PRINT_ALL 8          /* "-PA" */
#define VP_END_FAX 16               /* "-F" */
#define VP_END_EMAIL 32             /* "-E" */
#define VP_END_SPECIFIED_PRINTER 64 /* "-S" printer,path */

/* Opens a document and begins its first page (paper, orientation, pageValue as vpNewPage).
 * jobFile: the job file to create; empty makes vmc00001.vmc, vmc00002.vmc ... (the first free
 * name) in the temporary folder ($TMPDIR, else /tmp). units: 1 = centimetres, else inches.
 * With VP_FLAG_BACKGROUND_VIEW the viewer is started at once ("/BV" path) and waited for up to
 * about ten seconds (VEMO_HANDSHAKE_WAIT_MS milliseconds, 0..60000, when set); without its
 * answer the document continues as an ordinary one.
 * Returns the document number 1..20, VP_START_NO_SLOT, VP_START_CANNOT_CREATE or
 * VP_START_FILE_EXISTS. */
VEMO_API int16_t vpStartDoc(int32_t ownerWindow, const char* title, const char* jobFile,
                            int16_t units, int16_t paper, int16_t orientation, int16_t pageValue,
                            int16_t flags);

/* Begins a new page: paper 0 = the printer's default, else a Windows paper-size number;
 * orientation 0 portrait, 1 landscape; pageValue passed to the viewer. The page starts with the
 * font Arial 10 pt, regular, black, spacing 0. */
VEMO_API void vpNewPage(int16_t doc, int16_t paper, int16_t orientation, int16_t pageValue);

/* vpEndDoc results. */
#define VP_VIEWER_STARTED 0      /* the viewer runs (or ended successfully), or none was asked */
#define VP_VIEWER_NOT_FOUND (-1) /* no viewer program: none beside the library, on PATH or in
                                    VEMO_VIEWER */
#define VP_VIEWER_NOT_STARTED (-2) /* the viewer program could not be started */
#define VP_VIEWER_FAILED (-3)      /* the viewer ended with a failure before it ran */

/* Finishes the document, closes the job file, frees the number and hands the file over by the
 * VP_END_* mode bits. The viewer is started detached with its arguments as separate argv
 * entries: "-P" path, "-PA" path, "-F" path, "-E" path, "-S" printer,path, or path alone.
 * In background view the running viewer is told the document is ready instead.
 * The viewer finds the number of a file descriptor in the environment variable VEMO_READY_FD
 * and writes one byte to it once it runs (from then on it reports its own failures); vpEndDoc
 * waits for that byte, or for the viewer to end, at most three seconds. A viewer that ends with
 * a failure before the byte counts as VP_VIEWER_FAILED; one that ends successfully, or keeps
 * running without writing, counts as started.
 * Returns one of the VP_VIEWER_* results (0 for a number not in use). With VP_END_DELETE the
 * file is deleted here when no viewer will use it: with VP_END_NO_VIEWER, or when the viewer
 * failed. (Callers written when this call returned nothing may ignore the result.) */
VEMO_API int16_t vpEndDoc(int16_t doc, int16_t mode);

/* Entry point, also run when the library is loaded: reason 1 (process attach) returns 1, any
 * other reason 0. */
VEMO_API int32_t LIBMAIN(void* instance, int32_t reason, void* reserved);

/* Data carried by a VP_WM_COPYDATA message. */
typedef struct VPCOPYDATA {
  int32_t dataNumber; /* 103 viewer handshake, 104 cancel, ... */
  int32_t byteCount;  /* text bytes including the terminating NUL */
  const char* text;
} VPCOPYDATA;
#define VP_WM_COPYDATA 0x004A

/* Message procedure of a background-view document's endpoint: for message VP_WM_COPYDATA with
 * lParam pointing at a VPCOPYDATA, data number 103 stores the viewer's endpoint number (decimal
 * text) for the document whose engine endpoint is `window`, and 104 sets its abort flag.
 * Everything else is ignored. Returns 0. */
VEMO_API intptr_t DUMMYWINDOWPROC(int32_t window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

/* ---- Fonts and text ---------------------------------------------------------------------- */

/* Sets the current font (size in points); an empty trimmed face does nothing. */
VEMO_API void vpFont(int16_t doc, int16_t style, float size, int32_t colour, const char* face);
/* Sets the extra space between characters, in points. */
VEMO_API void vpFontSpacing(int16_t doc, double spacing);
/* Places one line of text at (x, y); an all-space text writes nothing. */
VEMO_API void vpText(int16_t doc, float x, float y, int16_t alignment, const char* text);
/* Places text turned by angle degrees; only the empty text writes nothing. */
VEMO_API void vpAngleText(int16_t doc, float x, float y, int16_t angle, const char* text);
/* Places text to be shown within width; an all-space text writes nothing. */
VEMO_API void vpClipText(int16_t doc, float x, float y, float width, int16_t alignment,
                         const char* text);
/* Returns the printed width of text in the current font and spacing, in the document's units;
 * 0 for an invalid document; without a usable default printer only the spacing part (after a
 * one-time notice). */
VEMO_API float vpTextWidth(int16_t doc, const char* text);

/* ---- Wrapped and tabbed text ------------------------------------------------------------- */

/* Wraps text into the rectangle, left-aligned at x1, lines lineHeight apart from y1, at most
 * round(|y2 - y1| / lineHeight) lines. Sets the spacing to 0. Keeps what did not fit as the
 * document's remainder. Returns the number of characters used (code points); 0 when nothing was
 * done (no line fits, no usable default printer). */
VEMO_API int32_t vpWrapText(int16_t doc, float x1, float y1, float x2, float y2, float lineHeight,
                            const char* text);
/* Wraps the remainder into a new rectangle as vpWrapText. Returns 1 when text is still left,
 * else 0; a call that places nothing clears the remainder and returns 0. */
VEMO_API int32_t vpWrapContinue(int16_t doc, float x1, float y1, float x2, float y2,
                                float lineHeight);
/* Returns the number of line slots the last wrap call used, empty lines included. */
VEMO_API int32_t vpWrapCount(int16_t doc);
/* Stores the tab list: stops separated by single spaces, each [R|C|letter]position[Wwidth],
 * e.g. "1 R4.5 C3W2" (left at 1, right at 4.5, centred at 3 clipped to width 2). */
VEMO_API void vpSetTabs(int16_t doc, const char* tabs);
/* Writes the tab-separated cells of text at height y, one per tab stop; empty cells and cells
 * beyond the last stop write nothing. A stop with width >= 0.1 writes clipped text. */
VEMO_API void vpTabText(int16_t doc, float y, const char* text);

/* ---- Pages and shapes -------------------------------------------------------------------- */

/* A field the viewer fills with the number of the page it stands on. */
VEMO_API void vpPageNo(int16_t doc, float x, float y, int16_t alignment, int16_t fourth);
/* A field the viewer fills with the document's page count. */
VEMO_API void vpPageCount(int16_t doc, float x, float y, int16_t alignment, int16_t fourth);
/* A line of the given width (points) and colour. */
VEMO_API void vpLine(int16_t doc, float x1, float y1, float x2, float y2, float width,
                     int32_t colour);
/* A rectangle: colour1 fills it, colour2 draws its outline, width in points; the corners are
 * written as given, never normalised. */
VEMO_API void vpRect(int16_t doc, float x1, float y1, float x2, float y2, float width,
                     int32_t colour1, int32_t colour2);
/* An ellipse in the rectangle, colours as vpRect. */
VEMO_API void vpEllipse(int16_t doc, float x1, float y1, float x2, float y2, float width,
                        int32_t colour1, int32_t colour2);
/* An arc of the ellipse in box (x1,y1)-(x2,y2), counter-clockwise from the ray towards (x3,y3)
 * to the ray towards (x4,y4). */
VEMO_API void vpArc(int16_t doc, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4);
/* A pie slice bounded as vpArc (closed to the centre), filled with colour. */
VEMO_API void vpPie(int16_t doc, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, int32_t colour);

/* ---- Pictures ---------------------------------------------------------------------------- */

/* The viewer draws PNG, JPEG, BMP and GIF pictures into their rectangle (x1, y1)-(x2, y2) by
 * the stretch mode in force (vpStretchMode). A picture it cannot decode leaves an outlined empty
 * rectangle. */

/* Places the picture file by name: the viewer reads it when it draws the page (a name without a
 * folder is looked up beside the job file). Nothing is written for an empty trimmed name. */
VEMO_API void vpGraphic(int16_t doc, float x1, float y1, float x2, float y2, const char* file);
/* Copies the picture file's bytes into the job file at this place. Returns 1, or 0 when the file
 * is missing or unreadable, or when its bytes would carry the job file past 2 GiB (the document
 * is cut there); nothing is written then. */
VEMO_API int16_t vpEmbedGraphic(int16_t doc, float x1, float y1, float x2, float y2,
                                const char* file);
/* Stores the picture file's bytes once in the job file. Returns its picture number (counted
 * across all documents of the process, from 1), or 0 when the file is missing or unreadable, or
 * when its bytes would carry the job file past 2 GiB (the document is cut there).
 * A number is only valid for placing in the document that stored it. */
VEMO_API int32_t vpAddGraphic(int16_t doc, const char* file);
/* Places a picture stored with vpAddGraphic. Returns 1, or 0 for an unknown number. */
VEMO_API int32_t vpDrawGraphic(int16_t doc, int32_t picture, float x1, float y1, float x2,
                               float y2);

/* Stretch modes for the pictures that follow (on this and later pages); the default is 0. */
#define VP_STRETCH_FILL 0      /* fill the rectangle, smooth scaling */
#define VP_STRETCH_FIT 1       /* keep the aspect ratio, centred inside the rectangle */
#define VP_STRETCH_CROP 2      /* keep the aspect ratio, cover the rectangle, cut to it */
#define VP_STRETCH_FILL_FAST 3 /* fill the rectangle without smoothing (sharp pixels) */
#define VP_STRETCH_ACTUAL                                         \
  4 /* natural size (from the picture's resolution, else 96 dpi), \
       top left corner at (x1, y1), cut to the rectangle */
/* Any other value counts as VP_STRETCH_FILL. */
VEMO_API void vpStretchMode(int16_t doc, int32_t mode);

/* ---- Printers ----------------------------------------------------------------------------- */

/* The printer list: the CUPS destinations (without instances), numbered from 1. It is built by
 * the first call that needs it and rebuilt only by vpPrinterCount. */

/* Rebuilds the printer list and returns the number of printers. */
VEMO_API int32_t vpPrinterCount(void);
/* A counted text: the bytes, NUL-terminated, with their byte count as an int32_t in the 4 bytes
 * before the first one (vpTextLength reads it). Allocated by the library; free it with
 * vpFreeText, never with free(). */
typedef char* VPTEXT;
/* The name of printer index (1..count) as a new counted text owned by the caller; an empty text
 * for another index. NULL only when memory ran out. */
VEMO_API VPTEXT vpGetPrinter(int16_t index);
/* The byte count of a counted text (0 for NULL). */
VEMO_API int32_t vpTextLength(VPTEXT text);
/* Frees a counted text the library returned; NULL is allowed. */
VEMO_API void vpFreeText(VPTEXT text);
/* The name of printer index as a NUL-terminated text kept by the library, valid until the next
 * vpGetPrinterZ call; "" for an index outside 1..count. */
VEMO_API const char* vpGetPrinterZ(int16_t index);
/* The number of the first printer whose name equals name, ignoring case and surrounding
 * spaces; 0 when none. */
VEMO_API int32_t vpIsPrinter(const char* name);

/* ---- Output options ------------------------------------------------------------------------ */

/* Chooses the printer for vpEndDoc(VP_END_SPECIFIED_PRINTER): 1 when vpIsPrinter knows the name
 * (stored as given), else 0 and the choice is cleared (the viewer is then given an empty name). */
VEMO_API int32_t vpSpecifyPrinter(int16_t doc, const char* printer);
/* Copies to print, kept within 1..2000; the viewer hands it to the print job (CUPS "copies"). */
VEMO_API void vpPrinterCopies(int16_t doc, int32_t copies);
/* Two-sided printing bits, ORed into the job's start flags (CUPS "sides"); long edge wins when
 * both are given. */
#define VP_DUPLEX_LONG_EDGE 0x10000  /* two-sided, turned on the long edge (book) */
#define VP_DUPLEX_SHORT_EDGE 0x20000 /* two-sided, turned on the short edge (tablet) */
VEMO_API void vpDuplex(int16_t doc, int32_t bits);
/* Locks the document with a password (trimmed; empty removes it). The job file keeps only a
 * salted hash; the viewer asks for the password before it shows, prints or renders the
 * document. This keeps the document from casual opening in the viewer; the pages themselves are
 * not enciphered. */
VEMO_API void vpSetPassword(int16_t doc, const char* password);
/* Adds a bookmark (trimmed, cut at 100 characters) for the page begun last; none on a page past
 * 32,767, which the job file's 16-bit page numbers cannot hold. */
VEMO_API void vpBookmark(int16_t doc, const char* text);
/* Replaces a word of the viewer's window with text (trimmed; empty does nothing). Word numbers:
 * 11 Print, 12 Save as PDF, 18 First Page, 19 Previous Page, 20 Next Page, 21 Last Page,
 * 22 Zoom In, 23 Zoom Out, 24 Bookmarks, 25 Close; other numbers change nothing. */
VEMO_API void vpChangeWords(int16_t doc, int16_t word, const char* text);
/* Places the viewer's window: the rectangle in screen pixels (stored smaller coordinates first;
 * an empty one keeps the viewer's own size); value 1 shows it maximised. */
VEMO_API void vpSetScreenOptions(int16_t doc, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t value);
/* E-mail parameters for the viewer's mail: texts 1 to 6 are recipient, copy, subject, message,
 * sender, attachment name; written only when subject and message are both given. */
VEMO_API void vpSetEMailOptions(int16_t doc, const char* text1, const char* text2,
                                const char* text3, const char* text4, const char* text5,
                                const char* text6, int16_t option1, int16_t option2);
/* Fax parameters for the viewer: texts 1 to 5 are recipient, company, fax number, sender, cover
 * note; written only when the fax number is given. */
VEMO_API void vpSetFaxOptions(int16_t doc, const char* text1, const char* text2, const char* text3,
                              const char* text4, const char* text5, int16_t option);
/* Background view: tells the viewer the progress (0..100, shown as a bar). Nothing otherwise. */
VEMO_API void vpSetProgress(int16_t doc, int16_t value);
/* Returns 1 after the background-view viewer reported that the user cancelled, else 0. Takes a
 * pending message from the viewer first. */
VEMO_API int32_t vpCheckAbort(int16_t doc);
/* Copies at most size bytes of the job file's full path into buffer (which must hold size + 1
 * bytes), cut at a character boundary and NUL-terminated. Nothing for an invalid document. */
VEMO_API void vpGetFileName(int16_t doc, char* buffer, int16_t size);

/* ---- Library ------------------------------------------------------------------------------ */

VEMO_API int16_t vpGetMajorVersion(void); /* 1 */
VEMO_API int16_t vpGetMinorVersion(void); /* 72 */
/* Opens the mail options dialog ("SMTP EMail Options", see vmSMTPOptions) over ownerWindow for
 * the engine's own options (file "vemo.ini", section "smtp"): 1 when the user saved, 0 when
 * cancelled or when no window can be shown. */
VEMO_API int16_t vpSMTPOptions(int32_t ownerWindow);
/* Builds a self-contained file: a copy of program (empty: the viewer vemo) followed by the job
 * file and a trailer; started, it opens the document it carries. reserved is not used.
 * The output file is created, never overwritten, and made executable.
 * Returns VP_OK, VP_EXTRACT_NO_JOB, VP_EXTRACT_OUTPUT_EXISTS, VP_EXTRACT_BAD_JOB,
 * VP_EXTRACT_CANNOT_CREATE or VP_EXTRACT_NO_PROGRAM. */
VEMO_API int16_t vpSelfExtract(const char* jobFile, const char* program, const char* output,
                               const char* reserved);

/* ---- Labels ------------------------------------------------------------------------------- */

/* Labels are placed by a template: a section of a settings file ("[name]", "key=value") with the
 * keys pageheight, pagewidth, tm, bm, lm, rm, cols, rows, labtm, labHeight, lablm, labWidth,
 * lines, in the document's units. Labels are numbered down the columns. The library ships
 * vemo.ini with common sheets (see that file). */

/* Starts a label run. templateFile: a path, or a name without a folder: the file of that name in
 * ~/.config/vemo/ ($XDG_CONFIG_HOME honoured) when it holds the template, else the one beside
 * the library (so a user's vemo.ini adds to the shipped templates). alignment: as vpText;
 * 1 centres lines in the label. Returns VP_OK when started, else a VP_LABEL_* code
 * (VP_LABEL_NO_FILE also for an invalid document number). */
VEMO_API int16_t vpMailInit(int16_t doc, const char* templateFile, const char* templateName,
                            int16_t alignment);
/* Writes text as the next line of the current label, moving on to the next label and page. */
VEMO_API void vpLabelText(int16_t doc, const char* text);
/* Moves to the next label (a new page after the last one of the page). */
VEMO_API void vpNextLabel(int16_t doc);
/* Makes label number (1..labels per page) the current one, before its first line. */
VEMO_API void vpSetLabel(int16_t doc, int16_t number);
/* The next vpLabelText writes line (1..lines). */
VEMO_API void vpSetLabelLine(int16_t doc, int16_t line);
VEMO_API int16_t vpLabelLines(int16_t doc);    /* lines per label; 0 without a run */
VEMO_API int16_t vpLabelsPerPage(int16_t doc); /* 0 without a run */
/* The text origin of the current label (its first line); 0 without a run. */
VEMO_API void vpLabelX(int16_t doc, float* x);
VEMO_API void vpLabelY(int16_t doc, float* y);
/* Writes "Label # n,   Line # i" on every line of every label of the current page. */
VEMO_API void vpPrintTemplate(int16_t doc, int16_t alignment);

/* ---- Counted texts and the utility calls -------------------------------------------------- */

/* Calls below that return a VPTEXT give a new counted text (see vpFreeText); calls that take
 * one read it by its length. vpNewText makes one from a C text, for those calls. */
VEMO_API VPTEXT vpNewText(const char* text);

/* Owner windows below are native window ids of the calling program's Qt widgets
 * (QWidget::winId()); 0 means none. The windows are Qt widgets from libvemo32_qtui.so beside the
 * library: in a Qt widgets program they use its application (call from its GUI thread); in a
 * program without Qt the library starts one when a display can be reached (DISPLAY, or the
 * platform QT_QPA_PLATFORM names). When no window can be shown the reason is written to
 * standard error, the input box and the dialogs answer as cancelled, and a progress window is
 * followed without a window (never cancelled). */

/* Asks for one line of text (at most 300 characters). *result (when result is not NULL)
 * receives a new counted text: the text after OK, empty after Cancel; its old value is not
 * freed. OK on a blank text says "You cannot leave the input blank." and asks again, unless
 * allowBlank is non-zero. Returns 1 after OK, 0 after Cancel. */
VEMO_API int32_t ZQINPUTBOX(int32_t ownerWindow, const char* title, const char* prompt,
                            const char* defaultText, VPTEXT* result, int32_t allowBlank);

/* Shows a progress window (status line, bar 0..100, Cancel button) and returns its handle. The
 * plain call takes a counted title, the Z call a plain C text; the same for the status. */
VEMO_API int32_t zqProgressInit(int32_t ownerWindow, const char* title);
VEMO_API int32_t zqProgressInitZ(int32_t ownerWindow, const char* title);
/* Sets the bar (percent clamped to 0..100) and the status line. */
VEMO_API void zqProgressSet(int32_t handle, int32_t percent, const char* status);
VEMO_API void zqProgressSetZ(int32_t handle, int32_t percent, const char* status);
/* Moves the window's top left corner to (x, y) on the screen. */
VEMO_API void zqProgressPos(int32_t handle, int32_t x, int32_t y);
/* Closes the window. */
VEMO_API void zqProgressShutdown(int32_t handle);
/* 1 once the user pressed Cancel (or the close box), or for a handle that names no window. */
VEMO_API int32_t zqProgressIsCancelled(int32_t handle);

/* Folders as counted texts ending in "/": the temporary folder ($TMPDIR, else /tmp); the
 * folder of the system profile ($XDG_CONFIG_HOME/vemo/, else ~/.config/vemo/); the folder this
 * library was loaded from. */
VEMO_API VPTEXT GETTEMPORARYDIR(void);
VEMO_API VPTEXT GETWINDOWSDIR(void);
VEMO_API VPTEXT GETSYSTEMDIR(void);

/* ---- Dial-up connections ------------------------------------------------------------------ */

/* Over the dial-up layer libvemo32_dialup.so beside the library (NetworkManager's connection
 * profiles are the entries), or the layer $VEMO_DIALUP_LAYER names. It is loaded for each call
 * and released after it; without it there are no entries and no connections. Positions count
 * from 1 in the layer's order. Counted names are new texts for the caller; Z names stay valid
 * until the next call of the same function. */
VEMO_API int32_t rsAvailableEntries(void);
VEMO_API VPTEXT rsGetEntryName(int32_t position);
VEMO_API const char* rsGetEntryNameZ(int32_t position);
/* Position of the first entry equal to name (trimmed, ASCII letters in any case); 0 for none. */
VEMO_API int32_t rsValidEntry(const char* name);
/* Dials an entry and waits until it is connected: its handle, or 0 when that failed (a handle
 * the layer gave out is hung up first). The Ex call uses the given user and password (each cut
 * to 256 characters) in place of the stored ones. */
VEMO_API int32_t rsDialEntry(int32_t position);
VEMO_API int32_t rsDialEntryEx(int32_t position, const char* user, const char* password);
VEMO_API int32_t rsActiveConnections(void);
VEMO_API VPTEXT rsGetConnectionName(int32_t position);
VEMO_API const char* rsGetConnectionNameZ(int32_t position);
VEMO_API int32_t rsGetConnectionHandle(int32_t position);
/* Hangs a connection up and waits (at most ten seconds) until it is gone. Returns 0. */
VEMO_API int32_t rsHangUpConnection(int32_t connection);

/* ---- Mail options and dialogs ------------------------------------------------------------- */

/* Mail options live in a section of a profile file: file "" is win.ini, a name without "/" lies
 * beside it (~/.config/vemo/), section "" is "vmsmtp". Keys smtpServer, smtpPort, smtpReply,
 * smtpUseRas (Y/N), smtpRasEntry, smtpRasUser, smtpRasPassword, smtpSecurity (none, starttls,
 * tls), smtpUser (the mail login; its password is kept in the desktop's Secret Service, or for
 * the run, never in the file) and smtpPlainLogin (Y: the user allowed a login without TLS).
 * Options without a server are new: they read as starttls on port 587; options with a server
 * and no smtpSecurity read as none (port 25 when none is stored). A file holding a password is
 * kept readable by its owner only. */

/* The "SMTP EMail Options" dialog over ownerWindow: 1 when the user saved, 0 when cancelled. */
VEMO_API int32_t vmSMTPOptions(int32_t ownerWindow, const char* file, const char* section);
/* 1 when the stored options are complete (server, port, reply address, and a user when
 * dialling), else 0. */
VEMO_API int32_t vmSMTPOptionsValid(const char* file, const char* section);
/* Always 5. */
VEMO_API int32_t vmSMTPBuild(void);
/* The last e-mail fields: 0 recipients, 1 subject, 2 note, 3 attachments joined by ";". Counted
 * (new text) and Z (valid until the next call); the empty text for another number. */
VEMO_API VPTEXT vmSMTPLastEMailField(int32_t field);
VEMO_API const char* vmSMTPLastEMailFieldZ(int32_t field);
/* Creates, without showing, the "Send Internet EMail" dialog filled with the given counted texts
 * (each passed by reference; NULL counts as empty); the mailer shows it. Returns 0. */
VEMO_API int32_t DLGEMAIL_CREATE(int32_t ownerWindow, const VPTEXT* file, const VPTEXT* section,
                                 const VPTEXT* recipients, const VPTEXT* subject,
                                 const VPTEXT* note, const VPTEXT* attachments);

/* ---- Sending mail ------------------------------------------------------------------------- */

/* Results of the senders: VM_OK once the server accepted the message after its final "." (what
 * QUIT then meets does not change that: do not send it again), the reply code (100..599) of
 * the SMTP command that failed, or another VM_* code. VM_LINE_BREAK, VM_BAD_ATTACHMENT and
 * VM_PART_FILE come before anything is sent. Recipients are separated by ";", "," or line ends;
 * attachments and display names by ";" or "," (so a file name holding either cannot be
 * attached); empty items are skipped. Every wait for the network is limited to 60 seconds, the
 * whole session as VM_DEADLINE says. Attachments are streamed: memory does not grow with their
 * size. A connection dialled by the call is hung up at its end. */

/* Sends with every setting given; server is "host" or "host:port" (port 25 when none). An
 * empty entry means no dialling. The message's To: line reads <recipient.list.suppressed>. */
VEMO_API int32_t vmSendMailEx(int32_t reserved, const char* server, const char* reply,
                              const char* entry, const char* user, const char* password,
                              const char* recipients, const char* subject, const char* note,
                              const char* files, const char* names);
/* As vmSendMailEx, with the recipients in the To: line (line ends there become ";"). */
VEMO_API int32_t vmSendBlindEx(int32_t reserved, const char* server, const char* reply,
                               const char* entry, const char* user, const char* password,
                               const char* recipients, const char* subject, const char* note,
                               const char* files, const char* names, int32_t reserved2);
/* Sends with the mail options of file and section (the server on the stored port), asking for
 * them first when incomplete; with showDialog, the "Send Internet EMail" dialog comes first.
 * The options' security and login apply: the certificate is checked against the system's
 * trusted authorities (or those of the PEM file $VEMO_SMTP_CA_FILE names) and the server's
 * name; a login's password not kept in the Secret Service is asked for once a run (cancelled:
 * VM_CANCELLED). vmSendMailEx and vmSendBlindEx send without TLS and without a login. */
VEMO_API int32_t vmSendMail(int32_t ownerWindow, const char* recipients, const char* file,
                            const char* section, const char* subject, const char* note,
                            const char* files, const char* names, int32_t showDialog);
/* What went wrong in the last send of this process, in words (for a message to the user); the
 * empty text after a send that succeeded. Valid until the next send or call. */
VEMO_API const char* vmSMTPLastErrorZ(void);
/* Encodes input as one Base64 attachment part into output, ended by boundaryLine, with progress
 * in the progress window given (0: no window, nothing to cancel; a closed window reads as
 * cancelled). A name beyond ASCII is written as RFC 2231 parameters. 1 when written
 * completely; 0 when input is not a readable
 * regular file, output exists and is not a regular file or is input itself, the name holds a
 * line break, a file could not be written, or the user cancelled. Output is not touched unless
 * every check passed; a part left unfinished is removed. */
VEMO_API int32_t ZQFILETOMIME(const char* input, const char* output, const char* displayName,
                              const char* boundaryLine, int32_t progressWindow);

#ifdef __cplusplus
}
#endif

#endif /* VEMO32_H */
