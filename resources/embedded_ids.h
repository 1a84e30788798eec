/* Resource numbers of the data the installer carries; shared by the resource
   script and the code that finds them, so keep it to plain defines. */
#pragma once

#define TVL_RES_SKIN_PACK 101
#define TVL_RES_INSTALLER_IMAGE_PACK 102
#define TVL_RES_PAYLOAD 103
#define TVL_RES_AGREEMENT 104
/* The checksums of the four above, recorded by the build (tools/checksums/record_checksums.py). */
#define TVL_RES_CARRIED_CHECKSUMS 105
