# Run by cpack after it packs (CPACK_POST_BUILD_SCRIPTS).  A Debian package
# is an ar archive whose members take their modes from files cpack writes
# under the packer's umask: each gets the mode of a file anyone may read,
# 644, so that two packers' packages are the same bytes.  Perl is there
# wherever a Debian package is packed: dpkg-shlibdeps is written in it.
set(set_modes [=[
open my $deb, '+<:raw', $ARGV[0] or die "$ARGV[0]: $!\n";
read $deb, my $magic, 8;
$magic eq "!<arch>\n" or die "$ARGV[0] is no ar archive\n";
while (read($deb, my $header, 60) == 60) {
    my $size = substr($header, 48, 10) + 0;
    seek $deb, -20, 1;
    print $deb sprintf('%-8s', '100644');
    seek $deb, 12 + $size + $size % 2, 1;
}
close $deb or die "$ARGV[0]: $!\n";
]=])
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "[.]deb$")
    execute_process(COMMAND perl -e "${set_modes}" ${package} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not set the modes of ${package}'s members.")
    endif()
  endif()
endforeach()
