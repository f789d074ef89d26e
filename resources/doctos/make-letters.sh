#!/bin/sh
# Makes the sample letters vesmar-setup installs from their flat-ODT sources
# in src/, with LibreOffice on a throw-away profile: the transfer letter and
# the invitation as DOCX, the birthday letter as ODT (a church may keep its
# letters in either format). Run it after changing a source.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
convert() {
    soffice -env:UserInstallation="file://$profile/lo" --headless --convert-to "$1" --outdir "$here" \
        "$here/src/$2.fodt" >/dev/null
    test -s "$here/$2.${1%%:*}"
}
convert 'docx:MS Word 2007 XML' Transferencia
convert 'docx:MS Word 2007 XML' Convite
convert odt Aniversario
