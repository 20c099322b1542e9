/* The exported interface as a C program sees it: compiled as C against vemo32.h alone, so the
 * header, the types and the calling convention are what a C caller gets. Prints each failed
 * check and exits non-zero when any failed. */
#define _DEFAULT_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "docengine/include/vemo32.h"

/* Counts failed CHECKs; main's exit code depends only on this count and on the cleanup. */
static int failures = 0;

/* The do-while wrapper lets CHECK act as one statement, even after an unbraced if. A failure is
   printed and counted, and the run goes on. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

int main(void) {
  /* mkdtemp replaces the XXXXXX, giving each run a fresh scratch folder. */
  char folder[] = "/tmp/vemo-c-abi-XXXXXX";
  char job[256], picture[256], name[256], out[256];
  if (!mkdtemp(folder)) return 2;
  /* Both variables point into the scratch folder, so files the engine places by them stay inside
     it and are removed at the end. */
  setenv("TMPDIR", folder, 1);
  setenv("XDG_CONFIG_HOME", folder, 1);
  snprintf(job, sizeof job, "%s/c.vmc", folder);
  snprintf(picture, sizeof picture, "%s/p.bin", folder);
  snprintf(out, sizeof out, "%s/carried", folder);
  FILE* f = fopen(picture, "wb");
  fputs("picture bytes", f);
  fclose(f);

  CHECK(vpGetMajorVersion() == 1 && vpGetMinorVersion() == 72);
  /* Opens a dialog, so only its C type is checked here. */
  int16_t (*smtpOptions)(int32_t) = vpSMTPOptions;
  CHECK(smtpOptions != NULL);

  const int16_t doc = vpStartDoc(0, "C", job, 0, 0, 0, 0, 0);
  CHECK(doc == 1);
  /* The first graphic added to a document gets number 1. */
  const int32_t stored = vpAddGraphic(doc, picture);
  CHECK(stored == 1);
  CHECK(vpDrawGraphic(doc, stored, 1.0f, 1.0f, 2.0f, 2.0f) == 1);
  /* Number 2 was never added, so drawing it returns 0. */
  CHECK(vpDrawGraphic(doc, 2, 1.0f, 1.0f, 2.0f, 2.0f) == 0);
  CHECK(vpEmbedGraphic(doc, 1.0f, 1.0f, 2.0f, 2.0f, picture) == 1);
  vpStretchMode(doc, VP_STRETCH_FIT);

  /* Even with no printer the call gives a non-null, empty, terminated text that the caller frees. */
  VPTEXT none = vpGetPrinter(0);
  CHECK(none != NULL && vpTextLength(none) == 0 && none[0] == '\0');
  vpFreeText(none);
  /* vpFreeText takes NULL without harm. */
  vpFreeText(NULL);
  CHECK(strcmp(vpGetPrinterZ(0), "") == 0);

  CHECK(vpMailInit(doc, "vemo.ini", "Avery 5160", 0) == 0);
  CHECK(vpLabelsPerPage(doc) == 30 && vpLabelLines(doc) == 4);
  float x = -1.0f, y = -1.0f;
  vpSetLabel(doc, 11);
  vpLabelX(doc, &x);
  vpLabelY(doc, &y);
  CHECK(x > 3.08f && x < 3.09f && y > 0.55f && y < 0.57f); /* 2.75 + 0.1875 + 0.15, 0.5 + 0.06 */
  vpLabelText(doc, "Ann Example");

  /* Filling with 'x' shows that a terminator was written: with limit 5, five bytes of the path are
     copied and name[5] becomes '\0'. */
  memset(name, 'x', sizeof name);
  vpGetFileName(doc, name, 5);
  CHECK(strncmp(name, job, 5) == 0 && name[5] == '\0');
  /* These setters return nothing; calling them through the C header checks that they link and run. */
  vpPrinterCopies(doc, 5000);
  vpDuplex(doc, VP_DUPLEX_LONG_EDGE);
  vpSetPassword(doc, "");
  vpChangeWords(doc, 11, "Print it");
  vpSetScreenOptions(doc, 0, 0, 800, 600, 0);
  vpSetEMailOptions(doc, "a@b", "", "s", "m", "", "", 0, 0);
  vpSetFaxOptions(doc, "", "", "555", "", "", 0);
  vpSetProgress(doc, 50);
  vpEndDoc(doc, VP_END_NO_VIEWER);

  /* The job file from the first document still exists, so a second start on the same name gives
     -3. */
  CHECK(vpStartDoc(0, "C", job, 0, 0, 0, 0, 0) == VP_START_FILE_EXISTS);
  /* Callers compiled against older headers compare with the bare numbers. */
  CHECK(VP_OK == 0 && VP_START_NO_SLOT == -1 && VP_START_CANNOT_CREATE == -2 &&
        VP_START_FILE_EXISTS == -3);
  CHECK(VP_EXTRACT_NO_PROGRAM == -1 && VP_EXTRACT_CANNOT_CREATE == -2 && VP_EXTRACT_BAD_JOB == -3 &&
        VP_EXTRACT_OUTPUT_EXISTS == -4 && VP_EXTRACT_NO_JOB == -5);
  CHECK(VP_LABEL_NO_FILE == 1 && VP_LABEL_MISSING_KEY == 2 && VP_LABEL_PAGE_HEIGHT == 4 &&
        VP_LABEL_PAGE_WIDTH == 5 && VP_LABEL_HEIGHT == 6 && VP_LABEL_WIDTH == 7 &&
        VP_LABEL_COLUMNS == 8 && VP_LABEL_ROWS == 9 && VP_LABEL_LINES == 10 &&
        VP_LABEL_NOT_FINITE == 11 && VP_LABEL_TOO_MANY_LINES == 12);
  CHECK(VM_OK == 0 && VM_NO_OPTIONS == -1 && VM_CANCELLED == -2 && VM_NO_ENTRY == -3 &&
        VM_DIAL_FAILED == -4 && VM_LINE_BREAK == -5 && VM_NOT_SMTP == -6 &&
        VM_REPLY_TOO_LONG == -7 && VM_DEADLINE == -8 && VM_BAD_ATTACHMENT == -9 &&
        VM_PART_FILE == -10 && VM_TLS_REFUSED == -11 && VM_CERTIFICATE_REJECTED == -12 &&
        VM_LOGIN_REFUSED == -13 && VM_PLAIN_LOGIN == -14 && VM_NETWORK_ERROR == 10000);
  CHECK(strcmp(vmSMTPLastErrorZ(), "") == 0);
  /* A missing job gives -5. Naming the existing job as the output gives -4, and a fresh output
     path gives 0 and an executable file. */
  CHECK(vpSelfExtract("/nonexistent.vmc", "", out, NULL) == -5);
  CHECK(vpSelfExtract(job, picture, job, NULL) == -4);
  CHECK(vpSelfExtract(job, picture, out, NULL) == 0);
  CHECK(access(out, X_OK) == 0);

  char command[600];
  snprintf(command, sizeof command, "rm -rf '%s'", folder);
  /* A failed cleanup counts as a failure as well. */
  if (system(command) != 0) ++failures;
  return failures == 0 ? 0 : 1;
}
