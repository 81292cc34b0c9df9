#!/usr/bin/perl
# Writes a small country database in the MaxMind DB format for the lookup tests:
# 198.51.100.0/24 is Antarctica (AQ), 203.0.113.0/24 Mongolia (MN), 192.0.2.0/24 a code the
# program's table lacks (XK), and 100.64.0.0/10 a record without a country.
use strict;
use warnings;
use MaxMind::DB::Writer::Tree;

my $path = shift or die "usage: $0 output.mmdb\n";
my %types = (
    country   => 'map',
    continent => 'map',
    iso_code  => 'utf8_string',
    code      => 'utf8_string',
);
my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version               => 6,
    record_size              => 24,
    database_type            => 'GeoLite2-Country',
    languages                => ['en'],
    description              => { en => 'Quorvane lookup test countries' },
    map_key_type_callback    => sub { $types{ $_[0] } },
    remove_reserved_networks => 0,
    alias_ipv6_to_ipv4       => 1,
);
$tree->insert_network('198.51.100.0/24', { country   => { iso_code => 'AQ' } });
$tree->insert_network('203.0.113.0/24',  { country   => { iso_code => 'MN' } });
$tree->insert_network('192.0.2.0/24',    { country   => { iso_code => 'XK' } });
$tree->insert_network('100.64.0.0/10',   { continent => { code     => 'AN' } });
open my $out, '>:raw', $path or die "$path: $!\n";
$tree->write_tree($out);
close $out or die "$path: $!\n";
