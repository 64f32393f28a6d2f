#!/bin/sh
# Zarqelin AI desktop updater for macOS. The application copies this script
# into its updates folder and runs it with /bin/sh in two steps:
#
#   macos_update.sh prepare PACKAGE BUNDLE BUILD SHA256 ADHOC
#       Checks the disk image, copies the application out of it into a new
#       stage folder beside BUNDLE and prints that folder's path. Exit status
#       0 on success; anything else is a refusal, with the reason on stderr.
#   macos_update.sh install STAGE BUNDLE PID BUILD
#       Started detached. Writes STAGE/ready (or STAGE/handoff_failed), waits
#       until process PID has ended, replaces BUNDLE with the staged
#       application (the old one stays in STAGE/previous.app), writes
#       "installed" into STAGE/status and opens the new build. STAGE/cancelled
#       or SIGTERM ends it without touching BUNDLE.

set -u
umask 022

# Tools, by full path: nothing is looked up through PATH.
HDIUTIL=/usr/bin/hdiutil
DITTO=/usr/bin/ditto
CODESIGN=/usr/bin/codesign
SHASUM=/usr/bin/shasum
PLISTBUDDY=/usr/libexec/PlistBuddy
XATTR=/usr/bin/xattr
OPEN=/usr/bin/open
MKTEMP=/usr/bin/mktemp
SED=/usr/bin/sed
SLEEP=/bin/sleep
MKDIR=/bin/mkdir
RMDIR=/bin/rmdir
MV=/bin/mv
RM=/bin/rm
CAT=/bin/cat

PATH=/usr/bin:/bin:/usr/sbin:/sbin
export PATH

# How long install waits for the application to quit: 3000 x 0.2 s.
WAIT_ROUNDS=3000

usage() {
	printf '%s\n' "usage: macos_update.sh prepare PACKAGE BUNDLE BUILD SHA256 ADHOC" \
		"       macos_update.sh install STAGE BUNDLE PID BUILD" >&2
	exit 2
}

fail() {
	printf 'macos_update: %s\n' "$*" >&2
	exit 1
}

has_control_characters() {
	case $1 in
	*[[:cntrl:]]*) return 0 ;;
	esac
	return 1
}

is_real_dir() {
	[ -d "$1" ] && [ ! -L "$1" ]
}

is_real_file() {
	[ -f "$1" ] && [ ! -L "$1" ]
}

# A positive decimal number that the shell's arithmetic holds.
is_count() {
	case $1 in
	'' | *[!0-9]* | 0*) return 1 ;;
	esac
	[ ${#1} -le 18 ]
}

is_sha256() {
	[ ${#1} -eq 64 ] || return 1
	case $1 in
	*[!0-9a-f]*) return 1 ;;
	esac
	return 0
}

# An installed bundle: an absolute path ending in .app, not on a mounted
# disk image, a real folder and not a link.
check_bundle() {
	case $1 in
	/*.app) ;;
	*) fail "not an application bundle: $1" ;;
	esac
	case $1 in
	/Volumes/*) fail "the application runs from a disk image" ;;
	esac
	has_control_characters "$1" && fail "the bundle path holds control characters"
	is_real_dir "$1" || fail "the bundle is not a folder: $1"
}

parent_of() {
	parent=${1%/*}
	[ -n "$parent" ] || parent=/
	printf '%s' "$parent"
}

team_of() {
	"$CODESIGN" -dv "$1" 2>&1 | "$SED" -n 's/^TeamIdentifier=//p'
}

# Both applications carry the same developer team's signature.
same_team() {
	old_team=$(team_of "$1")
	new_team=$(team_of "$2")
	[ -n "$new_team" ] || return 1
	[ "$new_team" != "not set" ] || return 1
	[ "$new_team" = "$old_team" ]
}

do_prepare() {
	[ $# -eq 5 ] || usage
	package=$1
	bundle=$2
	build=$3
	sha=$4
	adhoc=$5
	check_bundle "$bundle"
	is_count "$build" || fail "invalid build number: $build"
	is_sha256 "$sha" || fail "invalid digest"
	case $adhoc in
	0 | 1) ;;
	*) fail "invalid ad-hoc flag: $adhoc" ;;
	esac
	case $package in
	/*.dmg) ;;
	*) fail "not a disk image: $package" ;;
	esac
	is_real_file "$package" || fail "package not found: $package"

	actual=$("$SHASUM" -a 256 "$package") || fail "the package cannot be read"
	actual=${actual%% *}
	[ "$actual" = "$sha" ] || fail "the package digest differs"

	stage=$("$MKTEMP" -d "$(parent_of "$bundle")/.zq-update.XXXXXXXX") || fail "no stage folder"
	mount="$stage/mount"
	attached=0
	trap 'cleanup_prepare' EXIT
	"$MKDIR" "$mount" || fail "no mount point"
	"$HDIUTIL" attach -nobrowse -readonly -noautoopen -mountpoint "$mount" "$package" >/dev/null ||
		fail "the disk image cannot be opened"
	attached=1

	found=
	for app in "$mount"/*.app; do
		is_real_dir "$app" || continue
		[ -z "$found" ] || fail "the disk image holds more than one application"
		found=$app
	done
	[ -n "$found" ] || fail "the disk image holds no application"
	name=${bundle##*/}
	"$MKDIR" "$stage/new" || fail "no staging folder"
	"$DITTO" "$found" "$stage/new/$name" || fail "the application cannot be copied"
	"$HDIUTIL" detach "$mount" -quiet || "$HDIUTIL" detach "$mount" -force -quiet || :
	attached=0
	"$RMDIR" "$mount" 2>/dev/null || :

	"$CODESIGN" --verify --deep --strict "$stage/new/$name" || fail "the new application is not signed"
	if [ "$adhoc" = 0 ]; then
		same_team "$bundle" "$stage/new/$name" || fail "the new application is signed by someone else"
	fi
	version=$("$PLISTBUDDY" -c "Print :CFBundleVersion" "$stage/new/$name/Contents/Info.plist") ||
		fail "the new application has no build number"
	[ "$version" = "$build" ] || fail "the package holds build $version, not $build"

	printf '%s' "$bundle" >"$stage/target" || fail "the stage cannot be written"
	trap - EXIT
	printf '%s\n' "$stage"
	exit 0
}

# Runs from the EXIT trap of a failed prepare.
# shellcheck disable=SC2317
cleanup_prepare() {
	if [ "$attached" = 1 ]; then
		"$HDIUTIL" detach "$mount" -force -quiet || :
	fi
	"$RM" -rf "$stage"
}

do_install() {
	[ $# -eq 4 ] || usage
	stage=$1
	bundle=$2
	pid=$3
	build=$4
	case $stage in
	/*) ;;
	*) usage ;;
	esac
	is_real_dir "$stage" || fail "no stage folder: $stage"
	trap 'exit 143' TERM INT HUP
	if ! install_checks; then
		: >"$stage/handoff_failed"
		exit 1
	fi
	: >"$stage/ready" || exit 1

	rounds=0
	while kill -0 "$pid" 2>/dev/null; do
		[ -e "$stage/cancelled" ] && exit 0
		rounds=$((rounds + 1))
		[ "$rounds" -le "$WAIT_ROUNDS" ] || exit 0
		"$SLEEP" 0.2
	done
	[ -e "$stage/cancelled" ] && exit 0

	name=${bundle##*/}
	"$MV" "$bundle" "$stage/previous.app" || fail "the old application cannot be moved"
	if ! "$MV" "$stage/new/$name" "$bundle"; then
		"$MV" "$stage/previous.app" "$bundle"
		fail "the new application cannot be moved into place"
	fi
	"$XATTR" -dr com.apple.quarantine "$bundle" 2>/dev/null || :
	printf 'installed\n' >"$stage/status.tmp" && "$MV" "$stage/status.tmp" "$stage/status"
	"$OPEN" "$bundle" || :
	exit 0
}

install_checks() {
	case $bundle in
	/*.app) ;;
	*) return 1 ;;
	esac
	has_control_characters "$stage$bundle" && return 1
	is_real_dir "$bundle" || return 1
	[ "$(parent_of "$stage")" = "$(parent_of "$bundle")" ] || return 1
	case ${stage##*/} in
	.zq-update.*) ;;
	*) return 1 ;;
	esac
	is_count "$pid" || return 1
	is_count "$build" || return 1
	is_real_file "$stage/target" || return 1
	# Exactly the bundle: the trailing x keeps a line break from vanishing.
	recorded=$("$CAT" "$stage/target" && printf x) || return 1
	[ "${recorded%x}" = "$bundle" ] || return 1
	is_real_dir "$stage/new/${bundle##*/}" || return 1
	return 0
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
prepare) do_prepare "$@" ;;
install) do_install "$@" ;;
*) usage ;;
esac
