#pragma once

// The module's string table. An error with one of these texts has the ID as its code.
#define IDS_COM_UNAVAILABLE 1016
#define IDS_CANNOT_CONVERT_TO_LINGO 1021
#define IDS_CANNOT_CONVERT_TO_COM 1022
#define IDS_CANNOT_CREATE_OBJECT 1025
