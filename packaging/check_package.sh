#!/usr/bin/env bash
# The distribution's validators on a built package: desktop-file-validate on its desktop entry,
# appstreamcli on its metainfo (without the network: the screenshot links are not fetched) and
# lintian on the package. Fails on any error; warnings are printed and kept (see the README).
#
#   check_package.sh PACKAGE.deb
set -euo pipefail
deb="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
status=0
echo "== desktop-file-validate"
desktop-file-validate "$tmp"/usr/share/applications/*.desktop || status=1
echo "== appstreamcli validate"
appstreamcli validate --no-net --explain "$tmp"/usr/share/metainfo/*.metainfo.xml || status=1
echo "== lintian"
# --fail-on error: warnings and notes are reported, only errors fail.
lintian --fail-on error --info "$deb" || status=1
exit $status
