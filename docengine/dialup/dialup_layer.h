/* The dial-up layer: a shared library the rs calls load by name for each call. Each function is
 * looked up by its name below; all return 0 on success, another number on failure. Every
 * structure carries its size, set by the caller before the call. */
#ifndef VEMO_DIALUP_LAYER_H
#define VEMO_DIALUP_LAYER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VD_NAME_SIZE 1025             /* 256 characters of UTF-8 and a NUL */
#define VD_ERROR_BUFFER_TOO_SMALL 603 /* *count tells how many structures are needed */
#define VD_STATE_CONNECTED 8192

typedef struct VdEntryName {
  uint32_t size;
  char name[VD_NAME_SIZE];
} VdEntryName;

typedef struct VdConnection {
  uint32_t size;
  int32_t handle; /* > 0 */
  char entryName[VD_NAME_SIZE];
} VdConnection;

typedef struct VdDialParams {
  uint32_t size;
  char entryName[VD_NAME_SIZE];
  char user[VD_NAME_SIZE];
  char password[VD_NAME_SIZE]; /* empty after vdGetEntryDialParams: the stored one is used */
} VdDialParams;

typedef struct VdConnectStatus {
  uint32_t size;
  int32_t state; /* VD_STATE_CONNECTED once connected */
  int32_t error;
} VdConnectStatus;

/* Lists the entries into room for *count structures (each with its size set); sets *count to
 * the number of entries, also when returning VD_ERROR_BUFFER_TOO_SMALL. */
typedef int32_t (*VdEnumEntries)(VdEntryName* entries, uint32_t* count);
/* Fills user for the entry named in params->entryName; fails for an unknown entry. */
typedef int32_t (*VdGetEntryDialParams)(VdDialParams* params);
/* Dials and returns when connected or failed; *connection may be set even on failure. */
typedef int32_t (*VdDial)(const VdDialParams* params, int32_t* connection);
/* Fails once the connection no longer exists. */
typedef int32_t (*VdGetConnectStatus)(int32_t connection, VdConnectStatus* status);
typedef int32_t (*VdHangUp)(int32_t connection);
/* As VdEnumEntries, for the active connections. */
typedef int32_t (*VdEnumConnections)(VdConnection* connections, uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif
