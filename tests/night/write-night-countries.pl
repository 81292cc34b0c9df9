#!/usr/bin/perl
# Writes the game night's country database in the MaxMind DB format: one country per network,
# given as NETWORK=CODE arguments (say 198.18.77.2/32=IS). The night's machines sit in a reserved
# range, so reserved networks are kept.
use strict;
use warnings;
use MaxMind::DB::Writer::Tree;

my $path = shift or die "usage: $0 output.mmdb NETWORK=CODE...\n";
my %types = (country => 'map', iso_code => 'utf8_string');
my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version               => 6,
    record_size              => 24,
    database_type            => 'GeoLite2-Country',
    languages                => ['en'],
    description              => { en => 'Quorvane game night countries' },
    map_key_type_callback    => sub { $types{ $_[0] } },
    remove_reserved_networks => 0,
    alias_ipv6_to_ipv4       => 1,
);
for my $pair (@ARGV) {
    my ($network, $code) = split /=/, $pair, 2;
    die "not NETWORK=CODE: $pair\n" unless defined $code && length $code;
    $tree->insert_network($network, { country => { iso_code => $code } });
}
open my $out, '>:raw', $path or die "$path: $!\n";
$tree->write_tree($out);
close $out or die "$path: $!\n";
