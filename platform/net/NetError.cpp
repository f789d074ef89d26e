/*
 * Sorts the error kinds into those limited to one request or message and those that end a session.
 */
#include "NetError.h"

bool NetError::stopsSession() const
{
    switch (kind) {
    case Kind::None:
    case Kind::InvalidRequest:
    case Kind::RecipientRefused:
    case Kind::MessageRefused:
    case Kind::HttpStatus:
        return false;
    default:
        return true;
    }
}
