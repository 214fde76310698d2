#!/usr/bin/perl
# Stages the help's pages with each picture's own size: every <img> of a PNG gets the width and
# height of the file it shows (any width written in the page is dropped), so a page never
# shrinks a picture into unreadable text nor leaves an empty gap where it is still loading.
# Usage: helpsizes.pl SOURCE_DIR PROGRAM_DIR PAGE...   (PAGE relative to both folders; the
# pictures are looked up beside the staged page)
use strict;
use warnings;
use File::Basename qw(dirname);

my ($source, $program, @pages) = @ARGV;
die "usage: helpsizes.pl SOURCE_DIR PROGRAM_DIR PAGE...\n" unless defined $program && @pages;

sub png_size {
    my ($file) = @_;
    open(my $in, '<:raw', $file) or die "helpsizes.pl: cannot read picture $file: $!\n";
    read($in, my $head, 24) == 24 or die "helpsizes.pl: $file is too short for a PNG\n";
    close($in);
    die "helpsizes.pl: $file is not a PNG\n" unless substr($head, 0, 8) eq "\x89PNG\r\n\x1a\n";
    return unpack('x16 N N', $head);
}

for my $page (@pages) {
    open(my $in, '<:raw', "$source/$page") or die "helpsizes.pl: cannot read $source/$page: $!\n";
    local $/;
    my $html = <$in>;
    close($in);
    my $folder = dirname("$program/$page");
    $html =~ s{<img\s+src="([^"]+\.png)"([^>]*)>}{
        my ($src, $rest) = ($1, $2);
        $rest =~ s/\s+(?:width|height)="[^"]*"//g;
        my ($w, $h) = png_size("$folder/$src");
        qq(<img src="$src"$rest width="$w" height="$h">)
    }ge;
    my $target = "$program/$page";
    open(my $out, '>:raw', "$target.new") or die "helpsizes.pl: cannot write $target: $!\n";
    print $out $html;
    close($out) or die "helpsizes.pl: cannot write $target: $!\n";
    rename("$target.new", $target) or die "helpsizes.pl: cannot write $target: $!\n";
}
